// What a screen reader gets for a chart: a chart named after its caption and described by a
// summary of its curves, both asked of the chart through the functions it is given.
#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <functional>

namespace chart {

class ChartAccessible : public QAccessibleWidget {
public:
    using Text = std::function<QString()>;

    ChartAccessible(QWidget* chart, Text name, Text description);

    QString text(QAccessible::Text t) const override;

private:
    Text name_;
    Text description_;
};

} // namespace chart
