#include "ChartTitle.h"

namespace chart {

QSize ChartTitle::textSize() const {
    if (measuredText_ != mText || measuredFont_ != mFont) {
        textSize_ = QFontMetrics(mFont).boundingRect(0, 0, 0, 0, Qt::TextDontClip, mText).size();
        measuredText_ = mText;
        measuredFont_ = mFont;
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

void ChartTitle::draw(QCPPainter* painter) {
    const Look look{mText, mainFont(), mainTextColor(), mTextFlags,
                    mRect.translated(-mOuterRect.topLeft())};
    // Whether this frame draws or copies, a copy kept from before the change is stale.
    if (look != look_) {
        look_ = look;
        copy_.forget();
    }
    // A text that does not fit its place spills out of it, which only drawing shows.
    const QSize text =
        mainFont() == mFont
            ? textSize()
            : QFontMetrics(look.font).boundingRect(0, 0, 0, 0, Qt::TextDontClip, mText).size();
    const bool fits = text.width() <= mRect.width() && text.height() <= mRect.height();
    const auto drawTitle = [this](QCPPainter* p) {
        QCPTextElement::draw(p);
        textBox_ = mTextBoundingRect.translated(-mOuterRect.topLeft());
    };
    if (fits && copy_.paint(painter, mOuterRect, backdrop_, drawTitle))
        mTextBoundingRect = textBox_.translated(mOuterRect.topLeft());
    else
        QCPTextElement::draw(painter);
}

} // namespace chart
