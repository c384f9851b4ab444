#include "platform/icon_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <span>
#include <vector>

namespace miren::platform {
namespace {

// Shapes are written in the units of a 24 x 24 grid; Grid maps them into the
// em square. Filled figures collect in one path, filled with the even-odd
// rule, so a figure inside another cuts a hole into it.
class Grid {
 public:
  Grid(Canvas& canvas, const RectF& em, Argb color)
      : canvas_(canvas), em_(em), unit_(em.width / 24), color_(color) {}

  PointF At(float x, float y) const { return {em_.x + x * unit_, em_.y + y * unit_}; }

  Grid& Polygon(std::initializer_list<PointF> points) {
    return Polygon(std::span<const PointF>(points.begin(), points.size()));
  }
  Grid& Polygon(std::span<const PointF> points) {
    std::vector<PointF> mapped;
    mapped.reserve(points.size());
    for (const PointF& p : points) mapped.push_back(At(p.x, p.y));
    fill_.AddPolygon(mapped);
    return *this;
  }
  Grid& Rect(float x, float y, float w, float h) {
    fill_.AddRectangle(Box(x, y, w, h));
    return *this;
  }
  Grid& Circle(float cx, float cy, float r) {
    fill_.AddEllipse(Box(cx - r, cy - r, 2 * r, 2 * r));
    return *this;
  }
  Grid& RoundRect(float x, float y, float w, float h, float r) {
    AddRoundRect(&fill_, x, y, w, h, r);
    return *this;
  }

  // Outlines, each with its own pen width in grid units.
  void StrokeRoundRect(float x, float y, float w, float h, float r, float width) {
    Path path;
    AddRoundRect(&path, x, y, w, h, r);
    Stroke(path, width);
  }
  void StrokeCircle(float cx, float cy, float r, float width) {
    Path path;
    path.AddEllipse(Box(cx - r, cy - r, 2 * r, 2 * r));
    Stroke(path, width);
  }
  void StrokeEllipse(float cx, float cy, float rx, float ry, float width) {
    Path path;
    path.AddEllipse(Box(cx - rx, cy - ry, 2 * rx, 2 * ry));
    Stroke(path, width);
  }
  void StrokeArc(float cx, float cy, float r, float start, float sweep, float width) {
    Path path;
    path.AddArc(Box(cx - r, cy - r, 2 * r, 2 * r), start, sweep);
    Stroke(path, width);
  }
  void StrokeLine(float x1, float y1, float x2, float y2, float width) {
    StrokePolyline({{x1, y1}, {x2, y2}}, width);
  }
  void StrokePolyline(std::initializer_list<PointF> points, float width) {
    Path path;
    for (const PointF* p = points.begin(); p + 1 < points.end(); ++p) {
      path.AddLine(At(p->x, p->y), At(p[1].x, p[1].y));
    }
    Stroke(path, width);
  }

  // Fills what the filled figures collected.
  void Fill() {
    if (!fill_.empty()) canvas_.FillPath(Brush::Solid(color_), fill_);
    fill_.Reset();
  }

 private:
  RectF Box(float x, float y, float w, float h) const {
    const PointF p = At(x, y);
    return {p.x, p.y, w * unit_, h * unit_};
  }
  void AddRoundRect(Path* path, float x, float y, float w, float h, float r) const {
    const float d = std::min({2 * r, w, h});
    path->AddArc(Box(x, y, d, d), 180, 90);
    path->AddArc(Box(x + w - d, y, d, d), 270, 90);
    path->AddArc(Box(x + w - d, y + h - d, d, d), 0, 90);
    path->AddArc(Box(x, y + h - d, d, d), 90, 90);
    path->CloseFigure();
  }
  // Never thinner than a pixel: small icons would lose their thin strokes.
  void Stroke(const Path& path, float width) {
    canvas_.DrawPath(Pen{color_, std::max(width * unit_, 1.0f)}, path);
  }

  Canvas& canvas_;
  RectF em_;
  float unit_;
  Argb color_;
  Path fill_;
};

// A toothed wheel with a hole: the settings gear.
void Gear(Grid& g) {
  constexpr int kTeeth = 6;
  constexpr double kOuter = 10.5;
  constexpr double kInner = 7.6;
  constexpr double kHalf = std::numbers::pi / kTeeth;
  std::vector<PointF> rim;
  auto add = [&rim](double angle, double radius) {
    rim.push_back({static_cast<float>(12 + radius * std::cos(angle)),
                   static_cast<float>(12 + radius * std::sin(angle))});
  };
  // Each tooth is a flat top between two flanks; the gaps lie on the inner
  // circle.
  for (int i = 0; i < kTeeth; ++i) {
    const double middle = 2 * std::numbers::pi * i / kTeeth;
    add(middle - kHalf, kInner);
    add(middle - kHalf * 0.5, kOuter);
    add(middle + kHalf * 0.5, kOuter);
    add(middle + kHalf, kInner);
  }
  g.Polygon(rim).Circle(12, 12, 3.6f).Fill();
}

void DrawShape(Grid& g, char32_t codePoint) {
  switch (codePoint) {
    case U'\uE70D':  // chevron down
      g.StrokePolyline({{6.5f, 9}, {12, 14.5f}, {17.5f, 9}}, 2.2f);
      break;
    case U'\uE713':  // settings
      Gear(g);
      break;
    case U'\uE72C':  // refresh: an open ring with an arrowhead at its end
      g.StrokeArc(12, 12, 7, -40, -280, 2.2f);
      g.Polygon({{13.5f, 3.5f}, {20.5f, 3.5f}, {20.5f, 10.5f}}).Fill();
      break;
    case U'\uE73E':  // check mark
      g.StrokePolyline({{4, 12.5f}, {9, 17.5f}, {20.5f, 6}}, 2.2f);
      break;
    case U'\uE767':  // volume: a speaker and two waves
      g.Polygon({{3, 9}, {7, 9}, {12, 4}, {12, 20}, {7, 15}, {3, 15}}).Fill();
      g.StrokeArc(12, 12, 4, -50, 100, 2);
      g.StrokeArc(12, 12, 8, -50, 100, 2);
      break;
    case U'\uE768':  // play
      g.Polygon({{8, 5}, {19, 12}, {8, 19}}).Fill();
      break;
    case U'\uE76B':  // chevron left
      g.StrokePolyline({{15, 6.5f}, {9.5f, 12}, {15, 17.5f}}, 2.2f);
      break;
    case U'\uE76C':  // chevron right
      g.StrokePolyline({{9, 6.5f}, {14.5f, 12}, {9, 17.5f}}, 2.2f);
      break;
    case U'\uE771':  // personalize: a palette with four paint spots
      g.Circle(12, 12, 9.5f)
          .Circle(6.8f, 11.5f, 1.6f)
          .Circle(9.3f, 7.2f, 1.6f)
          .Circle(14.7f, 7.2f, 1.6f)
          .Circle(17.2f, 11.5f, 1.6f)
          .Circle(13.5f, 17, 2.2f)
          .Fill();
      break;
    case U'\uE774':  // globe
      g.StrokeCircle(12, 12, 9, 1.8f);
      g.StrokeEllipse(12, 12, 4, 9, 1.6f);
      g.StrokeLine(3, 12, 21, 12, 1.6f);
      g.StrokeLine(4.6f, 7.5f, 19.4f, 7.5f, 1.4f);
      g.StrokeLine(4.6f, 16.5f, 19.4f, 16.5f, 1.4f);
      break;
    case U'\uE787':  // calendar
      g.StrokeRoundRect(3.5f, 5, 17, 15.5f, 1.5f, 2);
      g.Rect(3.5f, 5, 17, 4).Rect(6.5f, 2.5f, 2, 4).Rect(15.5f, 2.5f, 2, 4).Fill();
      g.Rect(13, 13.5f, 4.5f, 4.5f).Fill();
      break;
    case U'\uE7F4':  // monitor
      g.StrokeRoundRect(2.5f, 3.5f, 19, 13, 1, 2);
      g.Rect(11, 17, 2, 3).Rect(7.5f, 19.5f, 9, 2).Fill();
      break;
    case U'\uE7FC':  // game: a pad with a cross and two buttons cut out
      g.RoundRect(1.5f, 6.5f, 21, 11.5f, 5.75f)
          .Polygon({{6.2f, 9.5f},
                    {7.8f, 9.5f},
                    {7.8f, 11.5f},
                    {9.8f, 11.5f},
                    {9.8f, 13.1f},
                    {7.8f, 13.1f},
                    {7.8f, 15.1f},
                    {6.2f, 15.1f},
                    {6.2f, 13.1f},
                    {4.2f, 13.1f},
                    {4.2f, 11.5f},
                    {6.2f, 11.5f}})
          .Circle(15.3f, 13.6f, 1.3f)
          .Circle(18, 10.8f, 1.3f)
          .Fill();
      break;
    case U'\uE80F':  // home
      g.Polygon({{10, 20},
                 {10, 14},
                 {14, 14},
                 {14, 20},
                 {19, 20},
                 {19, 12},
                 {22, 12},
                 {12, 3},
                 {2, 12},
                 {5, 12},
                 {5, 20}})
          .Fill();
      break;
    case U'\uE82D':  // guide: an open book
      g.Polygon({{2, 5}, {11, 6.2f}, {11, 20}, {2, 18.8f}})
          .Polygon({{13, 6.2f}, {22, 5}, {22, 18.8f}, {13, 20}})
          .Fill();
      break;
    case U'\uE896':  // download: an arrow onto a bar
      g.Polygon({{19, 9}, {15, 9}, {15, 3}, {9, 3}, {9, 9}, {5, 9}, {12, 16}})
          .Rect(5, 18, 14, 2)
          .Fill();
      break;
    case U'\uE897':  // help: a question mark in a ring
      g.StrokeCircle(12, 12, 9, 2);
      g.StrokeArc(12, 9.8f, 2.8f, 180, 225, 2);
      g.StrokeLine(13.95f, 11.8f, 12, 13.6f, 2);
      g.StrokeLine(12, 13.2f, 12, 14.4f, 2);
      g.Circle(12, 17, 1.25f).Fill();
      break;
    case U'\uE8A5':  // document: a page with lines
      g.StrokeRoundRect(4.5f, 3.5f, 15, 17, 1.5f, 2);
      g.Rect(7.5f, 7.5f, 9, 2).Rect(7.5f, 11, 9, 2).Rect(7.5f, 14.5f, 6, 2).Fill();
      break;
    case U'\uE8BB':  // close
      g.StrokeLine(5.5f, 5.5f, 18.5f, 18.5f, 2);
      g.StrokeLine(18.5f, 5.5f, 5.5f, 18.5f, 2);
      break;
    case U'\uE90F':  // repair: a wrench
      g.Polygon({{3.6f, 18.2f}, {12.2f, 9.6f}, {14.4f, 11.8f}, {5.8f, 20.4f}})
          .Circle(15.5f, 8.5f, 5)
          .Polygon({{15.5f, 8.5f}, {18.5f, 2.6f}, {22, 6}, {16.1f, 9.1f}})
          .Fill();
      break;
    case U'\uE921':  // minimise
      g.StrokeLine(5, 12, 19, 12, 2);
      break;
    case U'\uE968':  // server: two units with their lights cut out
      g.RoundRect(3, 3.5f, 18, 7.5f, 1.5f)
          .RoundRect(3, 13, 18, 7.5f, 1.5f)
          .Circle(7, 7.25f, 1.3f)
          .Circle(7, 16.75f, 1.3f)
          .Fill();
      break;
    case U'\uE9D5':  // check list: lines and a check mark in a frame
      g.StrokeRoundRect(2.5f, 3.5f, 19, 17, 1.5f, 2);
      g.Rect(5.5f, 7.5f, 6, 2).Rect(5.5f, 11, 6, 2).Rect(5.5f, 14.5f, 6, 2).Fill();
      g.Polygon(
           {{12.6f, 12.4f}, {14, 11}, {15.6f, 12.6f}, {18.2f, 10}, {19.6f, 11.4f}, {15.6f, 15.4f}})
          .Fill();
      break;
    case U'\u266A':  // the note sign
      g.Circle(8.6f, 17, 3.1f).Rect(10.3f, 3, 2.1f, 14).Fill();
      g.Polygon({{12.4f, 3}, {18.5f, 6.2f}, {18.5f, 9.4f}, {12.4f, 6.4f}}).Fill();
      break;
    default:
      break;
  }
}

constexpr std::array<char32_t, 24> kShapes = {
    U'\u266A', U'\uE70D', U'\uE713', U'\uE72C', U'\uE73E', U'\uE767', U'\uE768', U'\uE76B',
    U'\uE76C', U'\uE771', U'\uE774', U'\uE787', U'\uE7F4', U'\uE7FC', U'\uE80F', U'\uE82D',
    U'\uE896', U'\uE897', U'\uE8A5', U'\uE8BB', U'\uE90F', U'\uE921', U'\uE968', U'\uE9D5',
};

}  // namespace

bool HasIconShape(char32_t codePoint) {
  return std::binary_search(kShapes.begin(), kShapes.end(), codePoint);
}

bool DrawIconShape(Canvas& canvas, char32_t codePoint, const RectF& em, Argb color) {
  if (!HasIconShape(codePoint) || !(em.width > 0)) return false;
  Grid grid(canvas, em, color);
  DrawShape(grid, codePoint);
  return true;
}

}  // namespace miren::platform
