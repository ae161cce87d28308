/*
 * Presents a chart to assistive technology under the Chart role, calling the supplied functions at
 * each request so that name and description are current.
 */
#include "ChartAccessible.h"

#include <utility>

namespace chart {

ChartAccessible::ChartAccessible(QWidget* chart, Text name, Text description)
    : QAccessibleWidget(chart, QAccessible::Chart), name_(std::move(name)),
      description_(std::move(description)) {}

QString ChartAccessible::text(QAccessible::Text t) const {
    switch (t) {
    case QAccessible::Name:
        return name_();
    case QAccessible::Description:
        return description_();
    default:
        return QAccessibleWidget::text(t);
    }
}

} // namespace chart
