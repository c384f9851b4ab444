// A figure made of lines and elliptical arcs, recorded as plain data so the
// painting code can build shapes without a drawing library at hand; a canvas
// replays it.
#pragma once

#include <span>
#include <vector>

#include "platform/geometry.h"

namespace miren::platform {

class Path {
 public:
  enum class Op { kMoveTo, kLineTo, kArc, kClose };

  struct Element {
    Op op = Op::kMoveTo;
    PointF point;            // kMoveTo, kLineTo
    RectF bounds;            // kArc: the bounding box of the full ellipse
    float startDegrees = 0;  // kArc: clockwise from the x axis (y grows downwards)
    float sweepDegrees = 0;  // kArc: positive sweeps clockwise
  };

  void Reset() {
    elements_.clear();
    figureOpen_ = false;
  }

  // Continues the current figure: a line joins the previous point to the
  // arc's start. The angles are true angles on the ellipse.
  void AddArc(const RectF& bounds, float startDegrees, float sweepDegrees);
  void AddLine(PointF from, PointF to);
  // Each of these starts and closes a figure of its own.
  void AddRectangle(const RectF& rect);
  void AddEllipse(const RectF& bounds);
  void AddPolygon(std::span<const PointF> points);
  // Closes the current figure; the next element starts a new one.
  void CloseFigure();

  bool empty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }

 private:
  bool figureOpen_ = false;
  std::vector<Element> elements_;
};

}  // namespace miren::platform
