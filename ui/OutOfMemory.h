// A failed allocation together with what could not be done, in words for the error box. It is a
// std::bad_alloc, so that code that only knows that memory ran out still catches it.
#pragma once

#include <QString>
#include <new>
#include <utility>

class OutOfMemory : public std::bad_alloc {
public:
    explicit OutOfMemory(QString message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return "not enough memory"; }
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};
