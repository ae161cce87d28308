// Read access to the five input fields a run converts; the window answers with its edits' texts.
// Texts are UTF-8 and are read at the moments the run needs them, so an implementation reads live.
#pragma once

#include <string>

namespace model {

// The input fields, named as the window names them.
enum class Field { Edit1, Edit2, Edit3, Edit4, Edit5 };

class FieldTexts {
public:
    virtual ~FieldTexts() = default;
    virtual std::string text(Field field) const = 0;
};

} // namespace model
