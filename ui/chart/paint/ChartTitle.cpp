#include "ChartTitle.h"

namespace chart {

ChartTitle::ChartTitle(QCustomPlot* plot) : QCPTextElement(plot) {
    measure();
}

void ChartTitle::setText(const QString& text) {
    QCPTextElement::setText(text);
    measure();
    copy_.forget();
}

void ChartTitle::setFont(const QFont& font) {
    QCPTextElement::setFont(font);
    measure();
    copy_.forget();
}

void ChartTitle::measure() {
    const QFontMetrics metrics(mFont);
    textSize_ = metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip, mText).size();
    inkRoom_ = metrics.height() / 2;
}

QSize ChartTitle::minimumOuterSizeHint() const {
    return QSize(textSize_.width() + mMargins.left() + mMargins.right(),
                 textSize_.height() + mMargins.top() + mMargins.bottom());
}

QSize ChartTitle::maximumOuterSizeHint() const {
    // As wide as the layout allows, as high as the text.
    return QSize(QWIDGETSIZE_MAX, textSize_.height() + mMargins.top() + mMargins.bottom());
}

void ChartTitle::draw(QCPPainter* painter) {
    const Look look{mRect.width() % 2, mRect.height(), mRect.top() - mOuterRect.top()};
    // Whether this frame draws or copies, a copy kept from before the change is stale.
    if (look != look_) {
        look_ = look;
        copy_.forget();
    }
    // The centred text and the room around it; a text that does not fit its place spills out of
    // it or wraps, which only drawing shows.
    const QSize text = textSize_;
    const int width = text.width() + 2 * inkRoom_;
    const bool fits =
        mainFont() == mFont && width <= mRect.width() && text.height() <= mRect.height();
    const QRect area(mRect.left() + (mRect.width() - width) / 2, mOuterRect.top(), width,
                     mOuterRect.height());
    const auto drawTitle = [this, &area](QCPPainter* p) {
        QCPTextElement::draw(p);
        textBox_ = mTextBoundingRect.translated(-area.topLeft());
    };
    if (fits && copy_.paint(painter, area, backdrop_, drawTitle))
        mTextBoundingRect = textBox_.translated(area.topLeft());
    else
        QCPTextElement::draw(painter);
}

} // namespace chart
