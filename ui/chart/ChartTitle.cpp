#include "ChartTitle.h"

namespace chart {

QSize ChartTitle::textSize() const {
    if (measuredFlags_ != mTextFlags || measuredText_ != mText || measuredFont_ != mFont) {
        textSize_ = QFontMetrics(mFont).boundingRect(0, 0, 0, 0, Qt::TextDontClip, mText).size();
        measuredText_ = mText;
        measuredFont_ = mFont;
        measuredFlags_ = mTextFlags;
    }
    return textSize_;
}

QSize ChartTitle::minimumOuterSizeHint() const {
    const QSize text = textSize();
    return QSize(text.width() + mMargins.left() + mMargins.right(),
                 text.height() + mMargins.top() + mMargins.bottom());
}

QSize ChartTitle::maximumOuterSizeHint() const {
    // As wide as the layout allows, as high as the text.
    return QSize(QWIDGETSIZE_MAX, textSize().height() + mMargins.top() + mMargins.bottom());
}

} // namespace chart
