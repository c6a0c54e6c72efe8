// Drawing of the picture strip: layout places and the back buffer.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "builder/bitmap_list_drawer.h"
#include "core/integer_rounding.h"
#include "core/text_trim.h"
#include "qtui/dialog_parts.h"

namespace qorvex {

namespace {

// Row on which DrawPreviews centres the pictures vertically; the part of a picture above it is
// what takes the mouse.
constexpr int kBaseline = 235;
constexpr int kSideCount = 9;  // previews drawn on each side of the selected one
// Distance from the window's middle to the outermost preview centres, as a share of half the
// width. The steps DrawPreviews then takes inward add up to about 0.357 of the width, so this has
// to fit kSideCount: enough extra steps would carry the left row past the middle.
constexpr double kAnchorShare = 0.8289682539682540;
constexpr double kFactorStep = 0.55;

const QColor kFrameColor(40, 40, 40);
const QColor kHoverFrameColor(80, 80, 80);
const QColor kGray(128, 128, 128);
const QColor kSliderLine(172, 172, 172);
const QColor kLime(0, 255, 0);


// Rectangle from (left, top) to (right, bottom), right and bottom outside, as the layout gives it.
QRect Span(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

QFont BoldFont(const QFont& base) {
  QFont font = base;
  font.setBold(true);
  return font;
}

void DrawButtonFrame(QPainter& painter, const QRect& rect, bool hovered) {
  painter.setPen(hovered ? kHoverFrameColor : kFrameColor);
  painter.setBrush(Qt::black);
  // A one-pixel outline covers one column and one row more than the rectangle given to drawRect,
  // so taking one off keeps the frame inside the button's area.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

}  // namespace

QRect TBitmapListDrawer::SliderRect() const {
  const int w = width();
  // A third of the width but at least 150: a window 600 wide gets 200 to 400, one 300 wide gets 75
  // to 225.
  const int length = std::max(w / 3, 150);
  return Span(w / 2 - length / 2, 245, w / 2 + length / 2, 265);
}

QRect TBitmapListDrawer::AddButtonRect() const { return Span(25, 255, 125, 330); }

QRect TBitmapListDrawer::RemoveButtonRect() const { return Span(width() - 125, 255, width() - 25, 330); }

// Leaves 10 pixels to the buttons on either side. It has no area left once the window is 270 or
// less wide, or 300 or less high.
QRect TBitmapListDrawer::CommentRect() const { return Span(135, 270, width() - 135, height() - 30); }

QRect TBitmapListDrawer::CancelButtonRect() const {
  // Here w and h are the window's middle, as in DrawProgress. The button shares its left edge with
  // the striped band there and lies in the lower half of the panel, left of the percentage.
  const int w = width() / 2;
  const int h = height() / 2;
  return Span(w - 105, h, w - 25, h + 20);
}

QRect TBitmapListDrawer::EditOkRect() const {
  const QRect area = CommentRect();
  // QRect::right() is the last column inside, so the outside edge is worked out from left and
  // width.
  const int right = area.left() + area.width();
  // Starts 27 pixels down to clear the 20-pixel box that DrawEditButtons frames at the top of the
  // area, and ends 5 pixels before EditCancelRect.
  return Span(right - 65, area.top() + 27, right - 35, area.top() + 57);
}

QRect TBitmapListDrawer::EditCancelRect() const {
  const QRect area = CommentRect();
  const int right = area.left() + area.width();
  return Span(right - 30, area.top() + 27, right, area.top() + 57);
}

void TBitmapListDrawer::Redraw() {
  // An image of no size cannot be painted on, so a window without area keeps its old buffer.
  if (width() <= 0 || height() <= 0) return;
  if (backBuffer_.size() != size()) backBuffer_ = QImage(size(), QImage::Format_RGB32);
  {
    // The painter lives in its own block so that it has finished with the buffer before the
    // repaint is requested. The progress panel goes over the finished strip.
    QPainter painter(&backBuffer_);
    DrawStrip(painter);
    if (IsBusy()) DrawProgress(painter);
  }
  update();
}

// Copies the buffer and draws nothing itself, so changed state shows after a Redraw and not after
// a bare update().
void TBitmapListDrawer::paintEvent(QPaintEvent*) {
  // Redraw also asks for another paint; by then the sizes match, so this does not repeat without
  // end.
  if (backBuffer_.size() != size()) Redraw();
  QPainter painter(this);
  painter.drawImage(0, 0, backBuffer_);
}

void TBitmapListDrawer::DrawStrip(QPainter& painter) {
  const int w = width();
  painter.fillRect(rect(), Qt::black);
  painter.setFont(BoldFont(font()));
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 5, w, painter.fontMetrics().height()), Qt::AlignHCenter | Qt::AlignTop, QtText(SetName));
  // The drawing helpers that follow expect the plain font, so whoever sets the bold one puts it
  // back.
  painter.setFont(font());

  if (Previews.Count() == 0) {
    const QRect box = Span(w / 2 - 140, 40, w / 2 + 140, kBaseline);
    painter.setPen(kFrameColor);
    painter.setBrush(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(kGray);
    painter.drawText(box, Qt::AlignCenter, kNoPictureText);
  } else {
    DrawPreviews(painter);
    DrawComment(painter);
  }
  // Comes after the previews, whose lower halves reach below kBaseline into the rows of the slider
  // and buttons and would otherwise cover them.
  DrawSlider(painter);
  if (editing_) {
    DrawEditButtons(painter);
  } else {
    DrawButtons(painter);
  }
}

// Looks the image up by list position and decodes it on first use. The position is the whole key,
// so when entries shift or change, decoded_ has to be emptied or an old image shows. The reference
// points into decoded_: use it before the next call adds an entry. Data that does not decode is
// kept as a null image and not tried again while it stays cached.
const QImage& TBitmapListDrawer::DecodedPreview(int index) {
  for (const auto& [cached, image] : decoded_) {
    if (cached == index) return image;
  }
  decoded_.emplace_back(index, QImage::fromData(Previews.Get(index)->Bitmap));
  return decoded_.back().second;
}

// Draws from the outermost pair inward, so that nearer previews overlap farther ones and the
// selected one ends on top. Along the way it records where each drawn preview can be hit.
void TBitmapListDrawer::DrawPreviews(QPainter& painter) {
  const int w = width();
  // With nothing selected the first preview takes the middle.
  const int s = std::max(0, SelectedIndex());
  // Entries outside the drawn range would otherwise keep the rectangle of an earlier draw and
  // still seem to be on screen.
  for (int i = 0; i < Previews.Count(); ++i) Previews.Get(i)->HitRect = QRect();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Centre of the outermost left preview; the right one mirrors it at w - anchor. For a width of
  // 1000 this is 500 - 414.48, rounded to 86, with 914 on the right.
  int anchor = static_cast<int>(RoundToInt64(w / 2.0 - w / 2.0 * kAnchorShare));
  for (int n = kSideCount; n >= 0; --n) {
    const int k = n + 1;
    // The size falls with the distance: n = 0 would give 1.82 and is capped at full size, n = 1
    // gives 0.91, n = 2 gives 0.61 and n = 9 gives 0.18.
    const double factor = std::min(1.0, 1.0 / (k * kFactorStep));
    for (const auto& [index, centre] : {std::pair{s - n, anchor}, std::pair{s + n, w - anchor}}) {
      if (n == 0 && index != s - n) continue;
      TBitmapListEntry* preview = Previews.Get(index);
      // Near the ends of the list s - n drops below 0 or s + n reaches the count. Such a slot
      // stays empty, while anchor still moves on so that the others keep their places.
      if (!preview) continue;
      const int drawnWidth = static_cast<int>(RoundToInt64(factor * preview->Width));
      // Half the height is rounded and then doubled, so the picture reaches equally far above and
      // below kBaseline. A 200 by 300 preview at n = 1 becomes 182 wide with a half height of 136,
      // from row 99 to 371.
      const int halfHeight = static_cast<int>(RoundToInt64(factor * preview->Height / 2.0));
      const QRect target(centre - drawnWidth / 2, kBaseline - halfHeight, drawnWidth, 2 * halfHeight);
      const QImage& image = DecodedPreview(index);
      if (!image.isNull()) painter.drawImage(target, image);
      // Covers the upper half, down to kBaseline, and is set even when the image did not decode,
      // so the entry can still be hit.
      preview->HitRect = QRect(target.left(), target.top(), target.width(), halfHeight);
      if (n == 0) {
        painter.setPen(QPen(Qt::red, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(target.left(), target.top(), target.width(), kBaseline + 1 - target.top()));
      }
    }
    if (n > 1) {
      // Steps shrink towards the edges: at width 1000 the first one, with k = 10, adds 25 and
      // moves the left centre from 86 to 111.
      anchor += static_cast<int>(RoundToInt64(w / (4.0 * k)));
    } else if (n == 1) {
      // Set outright and not added up, so that rounding in the steps cannot push the selected
      // picture off the middle.
      anchor = w / 2;
    }
  }
  // Only the previews on show stay decoded.
  std::erase_if(decoded_, [s](const auto& cached) { return std::abs(cached.first - s) > kSideCount; });
}

void TBitmapListDrawer::DrawComment(QPainter& painter) {
  const TBitmapListEntry* picture = Pictures.Get(SelectedIndex());
  if (!picture || editing_) return;
  const QRect area = CommentRect();
  const bool blank = Trim(picture->Comment).empty();
  painter.setFont(BoldFont(font()));
  painter.setPen(blank ? QColor(Qt::red) : QColor(Qt::white));
  const QString text = blank ? QString(kNoCommentText) : QtText(picture->Comment);
  // Word-wrapped lines that fit the area; the last one shown ends with an ellipsis when cut.
  const QFontMetrics metrics = painter.fontMetrics();
  const QRect needed = metrics.boundingRect(area, Qt::AlignHCenter | Qt::TextWordWrap, text);
  if (needed.height() <= area.height()) {
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
  } else {
    // At least one line, even when the area is lower than a line of text.
    const int lines = std::max(1, area.height() / metrics.lineSpacing());
    QString shown;
    QString rest = text;
    for (int line = 0; line < lines && !rest.isEmpty(); ++line) {
      int cut = rest.size();
      // Starts with all the remaining text and steps back blank by blank until it fits: "red green
      // blue" is tried at 14, 9 and 3 characters. A word too wide for a line loses one character
      // at a time. Stopping at 1 means that each pass takes something, so the loop ends.
      while (cut > 1 && metrics.horizontalAdvance(rest.left(cut)) > area.width()) {
        const qsizetype blankAt = rest.lastIndexOf(' ', cut - 1);
        cut = blankAt > 0 ? static_cast<int>(blankAt) : cut - 1;
      }
      const bool last = line == lines - 1;
      // The last line gets the whole remainder and not the cut part, since elidedText adds the
      // ellipsis just when the text it is given does not fit.
      shown += (line > 0 ? "\n" : "") + (last ? metrics.elidedText(rest, Qt::ElideRight, area.width()) : rest.left(cut));
      rest = rest.mid(cut).trimmed();
    }
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, shown);
  }
  painter.setFont(font());
}

void TBitmapListDrawer::DrawSlider(QPainter& painter) {
  const int count = Previews.Count();
  // Also keeps count - 1 below from being a zero divisor.
  if (count < 2) return;
  const QRect slider = SliderRect();
  const int left = slider.left();
  const int right = slider.left() + slider.width();
  const int middle = slider.top() + slider.height() / 2;
  painter.setPen(kSliderLine);
  painter.drawLine(left + 4, middle, right - 4, middle);
  const int s = std::max(0, SelectedIndex());
  // Spreads the positions evenly from edge to edge: with 5 previews, the third selected and a
  // slider from 200 to 400, the dot is at 200 + 200 * 2 / 4 = 300.
  const int dot = left + (right - left) * s / (count - 1);
  painter.setPen(Qt::white);
  painter.setBrush(Qt::white);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawEllipse(QPoint(dot, middle), 4, 4);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.drawText(QRect(right + 8, slider.top(), 200, slider.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(s + 1) + " / " + QString::number(count));
}

void TBitmapListDrawer::DrawButtons(QPainter& painter) {
  const QRect add = AddButtonRect();
  DrawButtonFrame(painter, add, hoverAdd_);
  const QPoint addCentre = add.center();
  QPainterPath plus;
  plus.setFillRule(Qt::WindingFill);
  plus.addRect(addCentre.x() - 5, addCentre.y() - 20, 10, 40);
  plus.addRect(addCentre.x() - 20, addCentre.y() - 5, 40, 10);
  // Merges the two bars into one outline; otherwise the pen would also draw their edges across the
  // middle of the plus.
  plus = plus.simplified();
  painter.setPen(hoverAdd_ ? kLime : kGray);
  painter.setBrush(kGray);
  painter.drawPath(plus);
  painter.setPen(kGray);
  painter.drawText(QRect(add.left(), addCentre.y() + 28 - 8, add.width(), 16), Qt::AlignCenter, "Add pictures");

  const QRect remove = RemoveButtonRect();
  DrawButtonFrame(painter, remove, hoverRemove_);
  const QPoint removeCentre = remove.center();
  painter.setPen(hoverRemove_ ? QColor(Qt::red) : kGray);
  painter.setBrush(kGray);
  painter.drawRect(removeCentre.x() - 17, removeCentre.y() - 5, 34, 10);
  painter.setPen(kGray);
  painter.drawText(QRect(remove.left(), removeCentre.y() + 25 - 8, remove.width(), 16), Qt::AlignCenter,
                   "Remove selected");
}

void TBitmapListDrawer::DrawEditButtons(QPainter& painter) {
  const QRect area = CommentRect();
  painter.setPen(Qt::white);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(area.left(), area.top(), area.width() - 1, 20));
  painter.setRenderHint(QPainter::Antialiasing);

  const QRect ok = EditOkRect();
  DrawButtonFrame(painter, ok, hoverEditOk_);
  QPainterPath check;
  const QPointF o = ok.topLeft();
  check.moveTo(o + QPointF(7, 15));
  check.lineTo(o + QPointF(13, 21));
  check.lineTo(o + QPointF(23, 9));
  painter.setPen(QPen(hoverEditOk_ ? kLime : kGray, 3));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(check);

  const QRect cancel = EditCancelRect();
  DrawButtonFrame(painter, cancel, hoverEditCancel_);
  QPainterPath cross;
  cross.setFillRule(Qt::WindingFill);
  // QRectF gives the true middle of the 30-pixel button, 15 from its edge, where QRect::center()
  // would round to 14 and put the cross off centre.
  const QPointF c = QRectF(cancel).center();
  cross.addRect(QRectF(c.x() - 2.5, c.y() - 10, 5, 20));
  cross.addRect(QRectF(c.x() - 10, c.y() - 2.5, 20, 5));
  // The calls take effect on a point from last to first: move the centre to the origin, turn by 45
  // degrees, move back. This makes the plus a cross in place.
  cross = QTransform().translate(c.x(), c.y()).rotate(45).translate(-c.x(), -c.y()).map(cross.simplified());
  painter.setPen(hoverEditCancel_ ? QColor(Qt::red) : kGray);
  painter.setBrush(kGray);
  painter.drawPath(cross);
  painter.setRenderHint(QPainter::Antialiasing, false);
}

void TBitmapListDrawer::DrawProgress(QPainter& painter) {
  const int w = width() / 2;
  const int h = height() / 2;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(30, 30, 30));
  painter.drawRoundedRect(QRect(w - 115, h - 25, 230, 50), 10, 10);
  painter.setRenderHint(QPainter::Antialiasing, false);

  // The band's stripes move by 50 pixels a second and wrap back by a tenth of its width.
  const QRect band(w - 105, h - 20, 210, 15);
  const double spacing = band.width() / 10.0;
  // The spacing is 210 / 10 = 21. After 1000 ms the stripes have moved 50 pixels, which leaves an
  // offset of 8. A clock that was not started gives 0.
  animationOffset_ = std::fmod(animationClock_.isValid() ? animationClock_.elapsed() * 0.05 : 0.0, spacing);
  painter.fillRect(band, QColor(247, 247, 247));
  // Saved so that the clip to the band ends with restore(); the percentage and the button lie
  // below the band and would be cut away.
  painter.save();
  painter.setClipRect(band);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(222, 222, 222));
  for (int stripe = 0; stripe < 13; ++stripe) {
    // The first stripe begins one spacing left of the band; the clip removes what lies outside.
    const double x = band.left() + (stripe - 1) * spacing + animationOffset_;
    // A slanted stripe half a spacing wide whose top is shifted right by the band's height, which
    // makes 45 degrees. bottom() is the last row inside, hence the + 1.
    const QPointF corners[] = {{x, static_cast<double>(band.bottom() + 1)},
                               {x + spacing / 2, static_cast<double>(band.bottom() + 1)},
                               {x + spacing / 2 + band.height(), static_cast<double>(band.top())},
                               {x + band.height(), static_cast<double>(band.top())}};
    painter.drawPolygon(corners, 4);
  }
  painter.restore();
  painter.setFont(BoldFont(font()));
  painter.setPen(Qt::white);
  painter.drawText(QRect(band.left(), h, band.width(), 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(percentText_));
  painter.setFont(font());
  if (!Cancellable) return;
  const QRect cancel = CancelButtonRect();
  painter.setPen(hoverCancel_ ? QColor(230, 230, 230) : QColor(160, 160, 160));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(cancel.adjusted(0, 0, -1, -1));
  painter.setPen(hoverCancel_ ? QColor(Qt::red) : QColor(190, 190, 190));
  painter.drawText(cancel, Qt::AlignCenter, "Cancel");
}

}  // namespace qorvex
