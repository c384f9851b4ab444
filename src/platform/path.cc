#include "platform/path.h"

namespace miren::platform {

void Path::AddArc(const RectF& bounds, float startDegrees, float sweepDegrees) {
  Element e;
  e.op = Op::kArc;
  e.bounds = bounds;
  e.startDegrees = startDegrees;
  e.sweepDegrees = sweepDegrees;
  elements_.push_back(e);
  figureOpen_ = true;
}

void Path::AddLine(PointF from, PointF to) {
  Element e;
  e.op = figureOpen_ ? Op::kLineTo : Op::kMoveTo;
  e.point = from;
  elements_.push_back(e);
  e.op = Op::kLineTo;
  e.point = to;
  elements_.push_back(e);
  figureOpen_ = true;
}

void Path::AddRectangle(const RectF& rect) {
  const PointF corners[] = {{rect.x, rect.y},
                            {rect.right(), rect.y},
                            {rect.right(), rect.bottom()},
                            {rect.x, rect.bottom()}};
  AddPolygon(corners);
}

void Path::AddEllipse(const RectF& bounds) {
  CloseFigure();
  AddArc(bounds, 0, 360);
  CloseFigure();
}

void Path::AddPolygon(std::span<const PointF> points) {
  if (points.empty()) return;
  CloseFigure();
  Element e;
  e.op = Op::kMoveTo;
  for (const PointF& p : points) {
    e.point = p;
    elements_.push_back(e);
    e.op = Op::kLineTo;
  }
  figureOpen_ = true;
  CloseFigure();
}

void Path::CloseFigure() {
  if (!figureOpen_) return;
  Element e;
  e.op = Op::kClose;
  elements_.push_back(e);
  figureOpen_ = false;
}

}  // namespace miren::platform
