// The canvas over the GDI+ flat API, drawing straight into the target
// bitmap's pixels in its own format (GDI+ knows straight and premultiplied
// ARGB alike). Inputs are checked before they reach GDI+, which takes
// infinities and absurd sizes badly.
#include <windows.h>
// The GDI+ headers need windows.h first.
#include <gdiplus.h>
// Names of ours that the system's headers turn into macros.
#undef DrawText

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/canvas.h"
#include "platform/canvas_clip.h"
#include "platform/icon_glyphs.h"
#include "platform/icon_shapes.h"
#include "platform/text_cut.h"
#include "platform/win32/gdiplus_fonts.h"
#include "platform/win32/gdiplus_objects.h"
#include "platform/win32/gdiplus_startup.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

using namespace Gdiplus::DllExports;
using gdiplus::FindFamily;

CanvasStatus StatusOf(Gdiplus::GpStatus status) {
  switch (status) {
    case Gdiplus::Ok:
      return CanvasStatus::kOk;
    case Gdiplus::InvalidParameter:
      return CanvasStatus::kInvalidParameter;
    case Gdiplus::OutOfMemory:
      return CanvasStatus::kOutOfMemory;
    default:
      return CanvasStatus::kGenericError;
  }
}

Gdiplus::InterpolationMode GdiplusInterpolation(InterpolationMode mode) {
  switch (mode) {
    case InterpolationMode::kNearestNeighbor:
      return Gdiplus::InterpolationModeNearestNeighbor;
    case InterpolationMode::kBilinear:
      return Gdiplus::InterpolationModeBilinear;
    case InterpolationMode::kHighQualityBilinear:
      return Gdiplus::InterpolationModeHighQualityBilinear;
    case InterpolationMode::kHighQualityBicubic:
      return Gdiplus::InterpolationModeHighQualityBicubic;
  }
  return Gdiplus::InterpolationModeBilinear;
}

Gdiplus::TextRenderingHint GdiplusTextHint(TextRenderingHint hint) {
  switch (hint) {
    case TextRenderingHint::kSystemDefault:
      return Gdiplus::TextRenderingHintSystemDefault;
    case TextRenderingHint::kAntiAlias:
      return Gdiplus::TextRenderingHintAntiAlias;
    case TextRenderingHint::kClearTypeGridFit:
      return Gdiplus::TextRenderingHintClearTypeGridFit;
  }
  return Gdiplus::TextRenderingHintSystemDefault;
}

Gdiplus::StringAlignment GdiplusAlignment(TextAlign align) {
  switch (align) {
    case TextAlign::kNear:
      return Gdiplus::StringAlignmentNear;
    case TextAlign::kCenter:
      return Gdiplus::StringAlignmentCenter;
    case TextAlign::kFar:
      return Gdiplus::StringAlignmentFar;
  }
  return Gdiplus::StringAlignmentNear;
}

Gdiplus::StringTrimming GdiplusTrimming(TextTrimming trimming) {
  switch (trimming) {
    case TextTrimming::kNone:
      return Gdiplus::StringTrimmingNone;
    case TextTrimming::kEllipsisCharacter:
      return Gdiplus::StringTrimmingEllipsisCharacter;
    case TextTrimming::kEllipsisWord:
      return Gdiplus::StringTrimmingEllipsisWord;
  }
  return Gdiplus::StringTrimmingNone;
}

int GdiplusFontStyle(FontStyle style) {
  switch (style) {
    case FontStyle::kRegular:
      return Gdiplus::FontStyleRegular;
    case FontStyle::kBold:
      return Gdiplus::FontStyleBold;
    case FontStyle::kBoldItalic:
      return Gdiplus::FontStyleBoldItalic;
  }
  return Gdiplus::FontStyleRegular;
}

// Where a text starts inside its box along one side, by its alignment.
float AlignedStart(TextAlign align, float start, float room) {
  switch (align) {
    case TextAlign::kNear:
      return start;
    case TextAlign::kCenter:
      return start + room / 2;
    case TextAlign::kFar:
      return start + room;
  }
  return start;
}

bool IsShapeFamily(const std::string& family) {
  return family == kIconFontFamily || family == kSymbolFontFamily;
}

class GdiplusCanvas final : public Canvas {
 public:
  GdiplusCanvas(Bitmap* target, gdiplus::BitmapPtr surface, gdiplus::GraphicsPtr graphics)
      : target_(target), surface_(std::move(surface)), graphics_(std::move(graphics)) {
    SetSmoothingMode(smoothing_);
    SetInterpolationMode(interpolation_);
    SetPixelOffsetMode(pixelOffset_);
    SetTextRenderingHint(textHint_);
  }

  ~GdiplusCanvas() override { Flush(); }

  void SetSmoothingMode(SmoothingMode mode) override {
    smoothing_ = mode;
    GdipSetSmoothingMode(g(), mode == SmoothingMode::kAntiAlias ? Gdiplus::SmoothingModeAntiAlias
                                                                : Gdiplus::SmoothingModeNone);
  }
  void SetInterpolationMode(InterpolationMode mode) override {
    interpolation_ = mode;
    GdipSetInterpolationMode(g(), GdiplusInterpolation(mode));
  }
  void SetPixelOffsetMode(PixelOffsetMode mode) override {
    pixelOffset_ = mode;
    GdipSetPixelOffsetMode(g(), mode == PixelOffsetMode::kHalf ? Gdiplus::PixelOffsetModeHalf
                                                               : Gdiplus::PixelOffsetModeNone);
  }
  void SetTextRenderingHint(TextRenderingHint hint) override {
    textHint_ = hint;
    GdipSetTextRenderingHint(g(), GdiplusTextHint(hint));
  }
  SmoothingMode smoothingMode() const override { return smoothing_; }
  InterpolationMode interpolationMode() const override { return interpolation_; }
  PixelOffsetMode pixelOffsetMode() const override { return pixelOffset_; }
  TextRenderingHint textRenderingHint() const override { return textHint_; }

  void Clear(Argb color) override { Check(GdipGraphicsClear(g(), color)); }

  void FillPath(const Brush& brush, const Path& path) override {
    gdiplus::PathPtr figure = BuildPath(path);
    if (!figure) return;
    gdiplus::BrushPtr fill = CreateBrush(brush);
    if (!fill) return;
    Check(GdipFillPath(g(), fill.get(), figure.get()));
  }

  void DrawPath(const Pen& pen, const Path& path) override {
    if (!Finite(pen.width) || pen.width < 0) return Record(CanvasStatus::kInvalidParameter);
    gdiplus::PathPtr figure = BuildPath(path);
    if (!figure) return;
    Gdiplus::GpPen* created = nullptr;
    if (!Check(GdipCreatePen1(pen.color, pen.width, Gdiplus::UnitPixel, &created))) return;
    gdiplus::PenPtr owner(created);
    GdipSetPenLineJoin(created, Gdiplus::LineJoinMiter);
    Check(GdipDrawPath(g(), created, figure.get()));
  }

  void SetClip(const Path& path) override {
    GdipResetClip(g());
    gdiplus::PathPtr figure = BuildPath(path);
    if (!figure) return;
    Check(GdipSetClipPath(g(), figure.get(), Gdiplus::CombineModeReplace));
  }

  void ResetClip() override { GdipResetClip(g()); }

  void DrawBitmap(const Bitmap& bitmap, const RectF& requestedDestination,
                  const RectF& requestedSource, const BitmapDrawOptions& options) override {
    RectF source = requestedSource;
    RectF destination = requestedDestination;
    const BitmapDrawCheck check = CheckBitmapDraw(bitmap, options.mirrorX, &source, &destination);
    if (check == BitmapDrawCheck::kInvalid) return Record(CanvasStatus::kInvalidParameter);
    if (check == BitmapDrawCheck::kNothing) return;
    // GDI+ only reads the pixels it is given here.
    gdiplus::BitmapPtr image = gdiplus::WrapPixels(
        bitmap.width(), bitmap.height(), bitmap.format() == PixelFormat::kPremultipliedArgb,
        const_cast<std::uint32_t*>(bitmap.data()));
    if (!image) return Record(CanvasStatus::kOutOfMemory);
    // Without a wrap mode GDI+ blends the edges of a scaled image with the
    // transparent space around it. Mirrored tiling continues the edge pixels
    // instead, which is what either mode of ours asks for at the edges.
    Gdiplus::GpImageAttributes* created = nullptr;
    if (!Check(GdipCreateImageAttributes(&created))) return;
    gdiplus::ImageAttributesPtr attributes(created);
    GdipSetImageAttributesWrapMode(created, Gdiplus::WrapModeTileFlipXY, 0, FALSE);
    // A negative width draws the source mirrored left to right.
    const float x = options.mirrorX ? destination.x + destination.width : destination.x;
    const float width = options.mirrorX ? -destination.width : destination.width;
    Check(GdipDrawImageRectRect(g(), image.get(), x, destination.y, width, destination.height,
                                source.x, source.y, source.width, source.height, Gdiplus::UnitPixel,
                                attributes.get(), nullptr, nullptr));
  }

  void DrawText(std::string_view text, const RectF& box, const Font& font, Argb color,
                const TextFormat& format) override {
    if (!Finite(box) || !Finite(font.pixelSize) || font.pixelSize <= 0 || font.pixelSize > 4096) {
      return Record(CanvasStatus::kInvalidParameter);
    }
    if (text.empty() || box.width <= 0 || box.height <= 0) return;
    const std::wstring wide = WideFromUtf8(text);
    if (IsShapeFamily(font.family) && DrawShapes(wide, box, font, color, format)) return;
    gdiplus::FontFamilyPtr family = FindFamily(font.family);
    if (!family) return Record(CanvasStatus::kGenericError);
    Gdiplus::GpFont* createdFont = nullptr;
    if (!Check(GdipCreateFont(family.get(), font.pixelSize, GdiplusFontStyle(font.style),
                              Gdiplus::UnitPixel, &createdFont))) {
      return;
    }
    gdiplus::FontPtr fontOwner(createdFont);
    gdiplus::StringFormatPtr formatOwner = CreateFormat(format);
    if (!formatOwner) return;
    // Not every GDI+ ends a trimmed line in an ellipsis (Wine's cuts it
    // mid-word): a text that does not fit is shortened here, so GDI+ is
    // handed one that does.
    const std::wstring shown =
        format.trimming == TextTrimming::kNone
            ? wide
            : WideFromUtf8(CutToFit(text, format.trimming, [&](std::string_view candidate) {
                return Fits(WideFromUtf8(candidate), box, font, createdFont, formatOwner.get(),
                            format.wrap);
              }));
    Gdiplus::GpSolidFill* createdBrush = nullptr;
    if (!Check(GdipCreateSolidFill(color, &createdBrush))) return;
    gdiplus::BrushPtr brushOwner(createdBrush);
    // GDI+ keeps a sixth of an em free at each end of a line; a line's box
    // is widened by it, so the text itself starts and ends where the box
    // does, as on the other target.
    const float pad = format.wrap ? 0 : LinePad(font);
    const Gdiplus::RectF layout(box.x - pad, box.y, box.width + 2 * pad, box.height);
    // Nothing outside the box, whatever the GDI+ at hand does with the layout
    // rectangle: the clip is narrowed to it for this call.
    Gdiplus::GraphicsState saved = 0;
    GdipSaveGraphics(g(), &saved);
    GdipSetClipRect(g(), box.x, box.y, box.width, box.height, Gdiplus::CombineModeIntersect);
    Check(GdipDrawString(g(), shown.c_str(), static_cast<INT>(shown.size()), createdFont, &layout,
                         formatOwner.get(), createdBrush));
    GdipRestoreGraphics(g(), saved);
  }

  float MeasureTextWidth(std::string_view text, const Font& font) override {
    if (!Finite(font.pixelSize) || font.pixelSize <= 0 || font.pixelSize > 4096) {
      Record(CanvasStatus::kInvalidParameter);
      return 0;
    }
    if (text.empty()) return 0;
    const std::wstring wide = WideFromUtf8(text);
    gdiplus::FontFamilyPtr family = FindFamily(font.family);
    if (!family) {
      Record(CanvasStatus::kGenericError);
      return 0;
    }
    Gdiplus::GpFont* createdFont = nullptr;
    if (!Check(GdipCreateFont(family.get(), font.pixelSize, GdiplusFontStyle(font.style),
                              Gdiplus::UnitPixel, &createdFont))) {
      return 0;
    }
    gdiplus::FontPtr fontOwner(createdFont);
    Gdiplus::GpStringFormat* createdFormat = nullptr;
    if (!Check(GdipCreateStringFormat(Gdiplus::StringFormatFlagsNoWrap, LANG_NEUTRAL,
                                      &createdFormat))) {
      return 0;
    }
    gdiplus::StringFormatPtr formatOwner(createdFormat);
    // The same line DrawText lays out, in a box too wide to cut it.
    const Gdiplus::RectF layout(0, 0, 1e6f, font.pixelSize * 4);
    Gdiplus::RectF bounds;
    if (!Check(GdipMeasureString(g(), wide.c_str(), static_cast<INT>(wide.size()), createdFont,
                                 &layout, createdFormat, &bounds, nullptr, nullptr))) {
      return 0;
    }
    // Without the pads GDI+ keeps at both ends, as DrawText sets the line.
    return std::max(0.0f, bounds.Width - 2 * LinePad(font));
  }

  void Flush() override { GdipFlush(g(), Gdiplus::FlushIntentionSync); }

  CanvasStatus lastStatus() const override { return status_; }

 private:
  Gdiplus::GpGraphics* g() const { return graphics_.get(); }

  void Record(CanvasStatus status) { status_ = status; }

  // Records a failure of GDI+; true when the call succeeded.
  bool Check(Gdiplus::GpStatus status) {
    if (status == Gdiplus::Ok) return true;
    Record(StatusOf(status));
    return false;
  }

  // The string format of a text box. A wrapped text shows whole lines only:
  // a line the box cannot hold whole is left out, not cut through.
  gdiplus::StringFormatPtr CreateFormat(const TextFormat& format) {
    Gdiplus::GpStringFormat* created = nullptr;
    const INT flags =
        format.wrap ? Gdiplus::StringFormatFlagsLineLimit : Gdiplus::StringFormatFlagsNoWrap;
    if (!Check(GdipCreateStringFormat(flags, LANG_NEUTRAL, &created))) return nullptr;
    gdiplus::StringFormatPtr owner(created);
    GdipSetStringFormatAlign(created, GdiplusAlignment(format.horizontal));
    GdipSetStringFormatLineAlign(created, GdiplusAlignment(format.vertical));
    GdipSetStringFormatTrimming(created, GdiplusTrimming(format.trimming));
    return owner;
  }

  // True when GDI+ lays the whole text out inside the box: one line no
  // wider than the box, or wrapped lines no taller than it (a line reaching
  // less than a pixel past the box still counts, as on the other target).
  bool Fits(const std::wstring& text, const RectF& box, const Font& font, Gdiplus::GpFont* gpFont,
            Gdiplus::GpStringFormat* format, bool wrap) {
    const Gdiplus::RectF layout(0, 0, wrap ? box.width : 1e6f, 1e6f);
    Gdiplus::RectF bounds;
    if (GdipMeasureString(g(), text.c_str(), static_cast<INT>(text.size()), gpFont, &layout, format,
                          &bounds, nullptr, nullptr) != Gdiplus::Ok) {
      return true;  // nothing to go by: GDI+ trims as it can
    }
    return wrap ? bounds.Height <= box.height + 1 : bounds.Width - 2 * LinePad(font) <= box.width;
  }

  // What GDI+ keeps free at each end of a line.
  static float LinePad(const Font& font) { return font.pixelSize / 6; }

  // Draws icons whose font is missing, or lacks their glyphs, from their
  // vector shapes: each in an em square of the font size, placed in the box
  // as the glyphs would be. False, drawing nothing, when the font has them
  // or a character has no shape.
  bool DrawShapes(const std::wstring& text, const RectF& box, const Font& font, Argb color,
                  const TextFormat& format) {
    for (wchar_t c : text) {
      if (!HasIconShape(static_cast<char32_t>(c))) return false;
    }
    if (gdiplus::FamilyHasGlyphs(font.family, text)) return false;
    const float size = font.pixelSize;
    const float width = size * static_cast<float>(text.size());
    const float x = AlignedStart(format.horizontal, box.x, box.width - width);
    const float y = AlignedStart(format.vertical, box.y, box.height - size);
    Gdiplus::GraphicsState saved = 0;
    GdipSaveGraphics(g(), &saved);
    GdipSetClipRect(g(), box.x, box.y, box.width, box.height, Gdiplus::CombineModeIntersect);
    for (std::size_t i = 0; i < text.size(); ++i) {
      DrawIconShape(*this, static_cast<char32_t>(text[i]),
                    RectF{x + size * static_cast<float>(i), y, size, size}, color);
    }
    GdipRestoreGraphics(g(), saved);
    return true;
  }

  gdiplus::PathPtr Invalid() {
    Record(CanvasStatus::kInvalidParameter);
    return nullptr;
  }

  gdiplus::PathPtr BuildPath(const Path& path) {
    Gdiplus::GpPath* created = nullptr;
    // Overlapping figures alternate.
    if (!Check(GdipCreatePath(Gdiplus::FillModeAlternate, &created))) return nullptr;
    gdiplus::PathPtr figure(created);
    PointF current;
    bool hasCurrent = false;
    for (const Path::Element& e : path.elements()) {
      switch (e.op) {
        case Path::Op::kMoveTo:
          if (!Finite(e.point)) return Invalid();
          GdipStartPathFigure(created);
          current = e.point;
          hasCurrent = true;
          break;
        case Path::Op::kLineTo:
          if (!Finite(e.point)) return Invalid();
          if (hasCurrent) {
            GdipAddPathLine(created, current.x, current.y, e.point.x, e.point.y);
          }
          current = e.point;
          hasCurrent = true;
          break;
        case Path::Op::kArc: {
          if (!Finite(e.bounds) || !Finite(e.startDegrees) || !Finite(e.sweepDegrees)) {
            return Invalid();
          }
          const RectF& b = e.bounds;
          if (b.width == 0 || b.height == 0 || e.sweepDegrees == 0) {
            // A flat ellipse leaves only its start point: the corner of a
            // rounded rectangle with radius 0.
            const double a = e.startDegrees * std::numbers::pi / 180.0;
            const PointF point{
                static_cast<float>(b.x + b.width / 2.0 + b.width / 2.0 * std::cos(a)),
                static_cast<float>(b.y + b.height / 2.0 + b.height / 2.0 * std::sin(a))};
            if (hasCurrent) GdipAddPathLine(created, current.x, current.y, point.x, point.y);
            current = point;
            hasCurrent = true;
            break;
          }
          GdipAddPathArc(created, b.x, b.y, b.width, b.height, e.startDegrees, e.sweepDegrees);
          Gdiplus::GpPointF last;
          if (GdipGetPathLastPoint(created, &last) == Gdiplus::Ok) {
            current = PointF{last.X, last.Y};
            hasCurrent = true;
          }
          break;
        }
        case Path::Op::kClose:
          GdipClosePathFigure(created);
          hasCurrent = false;
          break;
      }
    }
    return figure;
  }

  gdiplus::BrushPtr InvalidBrush() {
    Record(CanvasStatus::kInvalidParameter);
    return nullptr;
  }

  gdiplus::BrushPtr CreateBrush(const Brush& brush) {
    switch (brush.kind()) {
      case Brush::Kind::kSolid: {
        Gdiplus::GpSolidFill* fill = nullptr;
        if (!Check(GdipCreateSolidFill(brush.color(), &fill))) return nullptr;
        return gdiplus::BrushPtr(fill);
      }
      case Brush::Kind::kLinearGradient:
        return CreateLinearGradient(brush);
      case Brush::Kind::kRadialGradient: {
        const RectF& e = brush.ellipse();
        if (!Finite(e) || e.width <= 0 || e.height <= 0) return InvalidBrush();
        Gdiplus::GpPath* created = nullptr;
        if (!Check(GdipCreatePath(Gdiplus::FillModeAlternate, &created))) return nullptr;
        gdiplus::PathPtr ellipse(created);
        GdipAddPathEllipse(created, e.x, e.y, e.width, e.height);
        Gdiplus::GpPathGradient* gradient = nullptr;
        if (!Check(GdipCreatePathGradientFromPath(created, &gradient))) return nullptr;
        gdiplus::BrushPtr owner(gradient);
        GdipSetPathGradientCenterColor(gradient, brush.color());
        Gdiplus::ARGB edge = brush.color2();
        INT count = 1;
        GdipSetPathGradientSurroundColorsWithCount(gradient, &edge, &count);
        return owner;
      }
    }
    return InvalidBrush();
  }

  // GDI+ repeats a line gradient beyond its two points; the canvas keeps the
  // end colours instead. The gradient is stretched far past both ends, over
  // more than the whole target, with its colours held flat outside the
  // points.
  gdiplus::BrushPtr CreateLinearGradient(const Brush& brush) {
    if (!Finite(brush.start()) || !Finite(brush.end())) return InvalidBrush();
    const PointF a = brush.start();
    const PointF b = brush.end();
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length == 0) return InvalidBrush();
    const double reach = std::hypot(target_->width(), target_->height()) +
                         std::max(std::hypot(a.x, a.y), std::hypot(b.x, b.y));
    const double k = std::ceil(reach / length) + 1;
    const Gdiplus::GpPointF from(static_cast<float>(a.x - k * dx),
                                 static_cast<float>(a.y - k * dy));
    const Gdiplus::GpPointF to(static_cast<float>(b.x + k * dx), static_cast<float>(b.y + k * dy));
    Gdiplus::GpLineGradient* gradient = nullptr;
    if (!Check(GdipCreateLineBrush(&from, &to, brush.color(), brush.color2(), Gdiplus::WrapModeTile,
                                   &gradient))) {
      return nullptr;
    }
    gdiplus::BrushPtr owner(gradient);
    const double span = 2 * k + 1;
    const Gdiplus::ARGB colors[4] = {brush.color(), brush.color(), brush.color2(), brush.color2()};
    const float positions[4] = {0, static_cast<float>(k / span), static_cast<float>((k + 1) / span),
                                1};
    GdipSetLinePresetBlend(gradient, colors, positions, 4);
    return owner;
  }

  Bitmap* target_;
  gdiplus::BitmapPtr surface_;
  gdiplus::GraphicsPtr graphics_;
  CanvasStatus status_ = CanvasStatus::kOk;
  SmoothingMode smoothing_ = SmoothingMode::kNone;
  InterpolationMode interpolation_ = InterpolationMode::kBilinear;
  PixelOffsetMode pixelOffset_ = PixelOffsetMode::kNone;
  TextRenderingHint textHint_ = TextRenderingHint::kSystemDefault;
};

}  // namespace

std::unique_ptr<Canvas> CreateBitmapCanvas(Bitmap* target) { return CreateBitmapCanvas(target, 1); }

std::unique_ptr<Canvas> CreateBitmapCanvas(Bitmap* target, float scale) {
  if (target == nullptr || target->empty() || !(scale > 0) || scale > 64 ||
      !EnsureGdiplusStarted()) {
    return nullptr;
  }
  gdiplus::BitmapPtr surface =
      gdiplus::WrapPixels(target->width(), target->height(),
                          target->format() == PixelFormat::kPremultipliedArgb, target->data());
  if (!surface) return nullptr;
  Gdiplus::GpGraphics* graphics = nullptr;
  if (GdipGetImageGraphicsContext(surface.get(), &graphics) != Gdiplus::Ok) return nullptr;
  if (scale != 1) GdipScaleWorldTransform(graphics, scale, scale, Gdiplus::MatrixOrderPrepend);
  return std::make_unique<GdiplusCanvas>(target, std::move(surface),
                                         gdiplus::GraphicsPtr(graphics));
}

}  // namespace miren::platform
