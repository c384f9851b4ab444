// The canvas over cairo, with pango for text. cairo keeps an error on its
// context for good once a call fails, so inputs are checked before they reach
// it and a context in error is replaced, keeping the canvas usable.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "common/unicode.h"
#include "platform/canvas.h"
#include "platform/canvas_clip.h"
#include "platform/icon_glyphs.h"

namespace miren::platform {

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct ObjectDeleter {
  void operator()(void* o) const { g_object_unref(o); }
};
struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct FontOptionsDeleter {
  void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;
using LayoutPtr = std::unique_ptr<PangoLayout, ObjectDeleter>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;
using FontOptionsPtr = std::unique_ptr<cairo_font_options_t, FontOptionsDeleter>;

void SetSourceArgb(cairo_t* cr, Argb c) {
  cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                        AlphaOf(c) / 255.0);
}

void AddStop(cairo_pattern_t* pattern, double offset, Argb c) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, RedOf(c) / 255.0, GreenOf(c) / 255.0,
                                    BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
}

// The parametric angle of the point at true angle `degrees` on an ellipse.
double ParametricAngle(double degrees, double rx, double ry) {
  double a = degrees * std::numbers::pi / 180.0;
  return std::atan2(rx * std::sin(a), ry * std::cos(a));
}

// Pango's fixed-point units for a box side; a side too long for them (over
// two million pixels) is as good as unlimited.
int PangoUnits(float pixels) {
  return static_cast<int>(
      std::min<double>(static_cast<double>(pixels) * PANGO_SCALE, std::numeric_limits<int>::max()));
}

// Icon text re-addressed to the substitute font; invalid UTF-8 is dropped.
std::string SubstituteIcons(std::string_view text) {
  std::string out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      ++p;
      continue;
    }
    std::optional<char32_t> icon = IconSubstitute(c);
    miren::AppendUtf8(icon ? *icon : c, &out);
    p = g_utf8_next_char(p);
  }
  return out;
}

// The families fontconfig is asked for. The named Windows families are not
// installed here; the list keeps the look close and the choice predictable.
// Open Sans comes nearest to the text family's widths, so the window's fixed
// text boxes hold what they were laid out for.
std::string FamilyList(std::string_view family) {
  if (family == kIconFontFamily) return std::string(kIconFontSubstitute);
  if (family == kTextFontFamily) return "Segoe UI,Open Sans,DejaVu Sans,sans-serif";
  if (family == kSymbolFontFamily) return "Segoe UI Symbol,DejaVu Sans,sans-serif";
  return std::string(family) + ",DejaVu Sans,sans-serif";
}

// A cairo surface over the bitmap's pixels, premultiplied into `scratch`
// when the bitmap keeps straight alpha. Null when cairo refuses it.
SurfacePtr WrapBitmap(const Bitmap& bitmap, std::vector<std::uint32_t>* scratch) {
  unsigned char* pixels;
  if (bitmap.format() == PixelFormat::kPremultipliedArgb) {
    pixels = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.data()));
  } else {
    std::size_t count = static_cast<std::size_t>(bitmap.width()) * bitmap.height();
    scratch->resize(count);
    for (std::size_t i = 0; i < count; ++i) (*scratch)[i] = Premultiply(bitmap.data()[i]);
    pixels = reinterpret_cast<unsigned char*>(scratch->data());
  }
  SurfacePtr surface(cairo_image_surface_create_for_data(
      pixels, CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height(), bitmap.width() * 4));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

class CairoCanvas final : public Canvas {
 public:
  CairoCanvas(Bitmap* target, SurfacePtr surface, std::vector<std::uint32_t> shadow, float scale)
      : target_(target), shadow_(std::move(shadow)), surface_(std::move(surface)), scale_(scale) {
    NewContext();
  }

  ~CairoCanvas() override { Flush(); }

  void SetSmoothingMode(SmoothingMode mode) override {
    smoothing_ = mode;
    ApplyState();
  }
  void SetInterpolationMode(InterpolationMode mode) override { interpolation_ = mode; }
  void SetPixelOffsetMode(PixelOffsetMode mode) override {
    pixelOffset_ = mode;
    ApplyState();
  }
  void SetTextRenderingHint(TextRenderingHint hint) override { textHint_ = hint; }
  SmoothingMode smoothingMode() const override { return smoothing_; }
  InterpolationMode interpolationMode() const override { return interpolation_; }
  PixelOffsetMode pixelOffsetMode() const override { return pixelOffset_; }
  TextRenderingHint textRenderingHint() const override { return textHint_; }

  void Clear(Argb color) override {
    cairo_save(cr());
    cairo_set_operator(cr(), CAIRO_OPERATOR_SOURCE);
    SetSourceArgb(cr(), color);
    cairo_paint(cr());
    cairo_restore(cr());
    Check();
  }

  void FillPath(const Brush& brush, const Path& path) override {
    if (!AddPath(path)) return;
    if (!SetSource(brush)) {
      cairo_new_path(cr());
      return;
    }
    // Overlapping figures alternate, as paths of the window build's library do.
    cairo_set_fill_rule(cr(), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr());
    Check();
  }

  void DrawPath(const Pen& pen, const Path& path) override {
    if (!Finite(pen.width) || pen.width < 0) return Record(CanvasStatus::kInvalidParameter);
    if (!AddPath(path)) return;
    SetSourceArgb(cr(), pen.color);
    cairo_set_line_width(cr(), pen.width);
    cairo_set_line_join(cr(), CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr());
    Check();
  }

  void SetClip(const Path& path) override {
    cairo_reset_clip(cr());
    if (!AddPath(path)) return;
    cairo_set_fill_rule(cr(), CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr());
    Check();
  }

  void ResetClip() override { cairo_reset_clip(cr()); }

  void DrawBitmap(const Bitmap& bitmap, const RectF& requestedDestination,
                  const RectF& requestedSource, const BitmapDrawOptions& options) override {
    RectF source = requestedSource;
    RectF destination = requestedDestination;
    // A sub-surface reaching past its bitmap makes cairo read outside the pixels.
    const BitmapDrawCheck check = CheckBitmapDraw(bitmap, options.mirrorX, &source, &destination);
    if (check == BitmapDrawCheck::kInvalid) return Record(CanvasStatus::kInvalidParameter);
    if (check == BitmapDrawCheck::kNothing) return;
    std::vector<std::uint32_t> premultiplied;
    SurfacePtr image = WrapBitmap(bitmap, &premultiplied);
    if (!image) return Record(CanvasStatus::kOutOfMemory);
    SurfacePtr part;
    cairo_surface_t* from = image.get();
    if (source.x != 0 || source.y != 0 || source.width != bitmap.width() ||
        source.height != bitmap.height()) {
      part.reset(cairo_surface_create_for_rectangle(image.get(), source.x, source.y, source.width,
                                                    source.height));
      from = part.get();
    }
    PatternPtr pattern(cairo_pattern_create_for_surface(from));
    cairo_pattern_set_extend(pattern.get(), options.wrap == WrapMode::kTileFlipXY
                                                ? CAIRO_EXTEND_REFLECT
                                                : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern.get(), Filter());
    // Maps canvas coordinates to source pixels.
    cairo_matrix_t m;
    double sx = source.width / destination.width;
    double sy = source.height / destination.height;
    if (options.mirrorX) {
      cairo_matrix_init(&m, -sx, 0, 0, sy, source.width + destination.x * sx, -destination.y * sy);
    } else {
      cairo_matrix_init(&m, sx, 0, 0, sy, -destination.x * sx, -destination.y * sy);
    }
    cairo_pattern_set_matrix(pattern.get(), &m);
    cairo_set_source(cr(), pattern.get());
    cairo_rectangle(cr(), destination.x, destination.y, destination.width, destination.height);
    cairo_fill(cr());
    // The source pattern must not outlive the pixels it wraps.
    cairo_set_source_rgba(cr(), 0, 0, 0, 0);
    Check();
  }

  void DrawText(std::string_view text, const RectF& box, const Font& font, Argb color,
                const TextFormat& format) override {
    if (!Finite(box) || !Finite(font.pixelSize) || font.pixelSize <= 0 || font.pixelSize > 4096) {
      return Record(CanvasStatus::kInvalidParameter);
    }
    if (text.empty() || box.width <= 0 || box.height <= 0) return;
    std::string utf8 = font.family == kIconFontFamily ? SubstituteIcons(text) : ValidUtf8(text);

    LayoutPtr layout = NewLayout(font);
    if (!layout) return Record(CanvasStatus::kOutOfMemory);
    pango_layout_set_single_paragraph_mode(layout.get(), !format.wrap);
    const int width = PangoUnits(box.width);
    if (format.wrap) {
      pango_layout_set_width(layout.get(), width);
      pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
      pango_layout_set_alignment(layout.get(), Alignment(format.horizontal));
      if (format.trimming != TextTrimming::kNone) {
        // A line reaching less than a pixel past the box still counts as
        // fitting: that sliver is the line gap below its descenders, and
        // fonts with tall line gaps would lose a whole line to it.
        pango_layout_set_height(layout.get(), PangoUnits(box.height + 1));
      }
    } else if (format.trimming != TextTrimming::kNone) {
      pango_layout_set_width(layout.get(), width);
    }
    if (format.trimming != TextTrimming::kNone) {
      pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    }
    pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
    if (format.trimming == TextTrimming::kEllipsisWord &&
        pango_layout_is_ellipsized(layout.get())) {
      TrimAtWord(layout.get(), utf8);
    }

    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    double textWidth = static_cast<double>(logical.width) / PANGO_SCALE;
    double textHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    double x = box.x;
    if (!format.wrap) {
      x = box.x - static_cast<double>(logical.x) / PANGO_SCALE +
          Offset(format.horizontal, box.width - textWidth);
    }
    double y = box.y + Offset(format.vertical, box.height - textHeight);

    cairo_save(cr());
    cairo_rectangle(cr(), box.x, box.y, box.width, box.height);
    cairo_clip(cr());
    SetSourceArgb(cr(), color);
    cairo_move_to(cr(), x, y);
    pango_cairo_show_layout(cr(), layout.get());
    cairo_restore(cr());
    Check();
  }

  float MeasureTextWidth(std::string_view text, const Font& font) override {
    if (!Finite(font.pixelSize) || font.pixelSize <= 0 || font.pixelSize > 4096) {
      Record(CanvasStatus::kInvalidParameter);
      return 0;
    }
    if (text.empty()) return 0;
    const std::string utf8 =
        font.family == kIconFontFamily ? SubstituteIcons(text) : ValidUtf8(text);
    LayoutPtr layout = NewLayout(font);
    if (!layout) {
      Record(CanvasStatus::kOutOfMemory);
      return 0;
    }
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return static_cast<float>(logical.width) / PANGO_SCALE;
  }

  void Flush() override {
    cairo_surface_flush(surface_.get());
    if (!shadow_.empty()) {
      std::uint32_t* out = target_->data();
      for (std::size_t i = 0; i < shadow_.size(); ++i) out[i] = Unpremultiply(shadow_[i]);
    }
    cairo_surface_mark_dirty(surface_.get());
  }

  CanvasStatus lastStatus() const override { return status_; }

 private:
  cairo_t* cr() { return context_.get(); }

  void NewContext() {
    context_.reset(cairo_create(surface_.get()));
    ApplyState();
  }

  void ApplyState() {
    cairo_identity_matrix(cr());
    // Pixel centres sit at half coordinates in cairo; the other mode moves
    // them to whole coordinates.
    if (pixelOffset_ == PixelOffsetMode::kNone) cairo_translate(cr(), 0.5, 0.5);
    cairo_scale(cr(), scale_, scale_);
    cairo_set_antialias(cr(), smoothing_ == SmoothingMode::kAntiAlias ? CAIRO_ANTIALIAS_GOOD
                                                                      : CAIRO_ANTIALIAS_NONE);
  }

  void Record(CanvasStatus status) { status_ = status; }

  // Records a failure of the drawing library and starts a fresh context so
  // the next call draws again; the clip is lost with it.
  void Check() {
    cairo_status_t s = cairo_status(cr());
    if (s == CAIRO_STATUS_SUCCESS) return;
    Record(s == CAIRO_STATUS_NO_MEMORY ? CanvasStatus::kOutOfMemory : CanvasStatus::kGenericError);
    NewContext();
  }

  bool AddPath(const Path& path) {
    cairo_new_path(cr());
    // cairo leaves the current point on a closed figure, and an arc would
    // join it with a line; the arc must start a figure of its own instead.
    bool figureClosed = false;
    for (const Path::Element& e : path.elements()) {
      if (figureClosed && e.op == Path::Op::kArc) cairo_new_sub_path(cr());
      figureClosed = e.op == Path::Op::kClose;
      switch (e.op) {
        case Path::Op::kMoveTo:
          if (!Finite(e.point)) return Invalid();
          cairo_move_to(cr(), e.point.x, e.point.y);
          break;
        case Path::Op::kLineTo:
          if (!Finite(e.point)) return Invalid();
          cairo_line_to(cr(), e.point.x, e.point.y);
          break;
        case Path::Op::kArc:
          if (!Finite(e.bounds) || !Finite(e.startDegrees) || !Finite(e.sweepDegrees)) {
            return Invalid();
          }
          AddArc(e);
          break;
        case Path::Op::kClose:
          cairo_close_path(cr());
          break;
      }
    }
    return true;
  }

  bool Invalid() {
    cairo_new_path(cr());
    Record(CanvasStatus::kInvalidParameter);
    return false;
  }

  void AddArc(const Path::Element& e) {
    double rx = std::fabs(e.bounds.width) / 2;
    double ry = std::fabs(e.bounds.height) / 2;
    double cx = e.bounds.x + e.bounds.width / 2.0;
    double cy = e.bounds.y + e.bounds.height / 2.0;
    double sweep = e.sweepDegrees;
    if (rx <= 0 || ry <= 0 || sweep == 0) {
      // A flat ellipse leaves only its start point: the corner of a rounded
      // rectangle with radius 0.
      double a = e.startDegrees * std::numbers::pi / 180.0;
      double px = cx + rx * std::cos(a);
      double py = cy + ry * std::sin(a);
      if (cairo_has_current_point(cr())) {
        cairo_line_to(cr(), px, py);
      } else {
        cairo_move_to(cr(), px, py);
      }
      return;
    }
    double t0 = ParametricAngle(e.startDegrees, rx, ry);
    double t1;
    if (std::fabs(sweep) >= 360) {
      t1 = t0 + (sweep > 0 ? 2 : -2) * std::numbers::pi;
    } else {
      t1 = ParametricAngle(e.startDegrees + sweep, rx, ry);
      while (sweep > 0 && t1 <= t0) t1 += 2 * std::numbers::pi;
      while (sweep < 0 && t1 >= t0) t1 -= 2 * std::numbers::pi;
    }
    cairo_matrix_t saved;
    cairo_get_matrix(cr(), &saved);
    cairo_translate(cr(), cx, cy);
    cairo_scale(cr(), rx, ry);
    if (sweep > 0) {
      cairo_arc(cr(), 0, 0, 1, t0, t1);
    } else {
      cairo_arc_negative(cr(), 0, 0, 1, t0, t1);
    }
    cairo_set_matrix(cr(), &saved);
  }

  bool SetSource(const Brush& brush) {
    switch (brush.kind()) {
      case Brush::Kind::kSolid:
        SetSourceArgb(cr(), brush.color());
        return true;
      case Brush::Kind::kLinearGradient: {
        if (!Finite(brush.start()) || !Finite(brush.end())) return Invalid();
        PointF a = brush.start();
        PointF b = brush.end();
        if (a.x == b.x && a.y == b.y) return Invalid();
        PatternPtr pattern(cairo_pattern_create_linear(a.x, a.y, b.x, b.y));
        AddStop(pattern.get(), 0, brush.color());
        AddStop(pattern.get(), 1, brush.color2());
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        cairo_set_source(cr(), pattern.get());
        return true;
      }
      case Brush::Kind::kRadialGradient: {
        const RectF& e = brush.ellipse();
        if (!Finite(e) || e.width <= 0 || e.height <= 0) return Invalid();
        PatternPtr pattern(cairo_pattern_create_radial(0, 0, 0, 0, 0, 1));
        AddStop(pattern.get(), 0, brush.color());
        AddStop(pattern.get(), 1, brush.color2());
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_NONE);
        // Pattern space is the unit circle; the ellipse maps onto it.
        cairo_matrix_t m;
        cairo_matrix_init(&m, 2.0 / e.width, 0, 0, 2.0 / e.height,
                          -(e.x + e.width / 2.0) * 2.0 / e.width,
                          -(e.y + e.height / 2.0) * 2.0 / e.height);
        cairo_pattern_set_matrix(pattern.get(), &m);
        cairo_set_source(cr(), pattern.get());
        return true;
      }
    }
    return Invalid();
  }

  // High-quality bicubic is cairo's good filter both ways: box filtering
  // when reducing, which is as smooth and several times faster than its best
  // filter, and bilinear when enlarging, because the best filter's kernel
  // spans about one target pixel and leaves the hard edges of the source
  // when a picture is enlarged several times (the glass-card blur).
  cairo_filter_t Filter() const {
    switch (interpolation_) {
      case InterpolationMode::kNearestNeighbor:
        return CAIRO_FILTER_NEAREST;
      case InterpolationMode::kBilinear:
        return CAIRO_FILTER_BILINEAR;
      case InterpolationMode::kHighQualityBilinear:
        return CAIRO_FILTER_GOOD;
      case InterpolationMode::kHighQualityBicubic:
        return CAIRO_FILTER_GOOD;
    }
    return CAIRO_FILTER_GOOD;
  }

  // A layout on this canvas in the font, with the canvas's text options.
  LayoutPtr NewLayout(const Font& font) {
    LayoutPtr layout(pango_cairo_create_layout(cr()));
    if (!layout) return layout;
    ApplyTextOptions(layout.get());
    FontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), FamilyList(font.family).c_str());
    pango_font_description_set_absolute_size(description.get(), font.pixelSize * PANGO_SCALE);
    pango_font_description_set_weight(description.get(), font.style == FontStyle::kRegular
                                                             ? PANGO_WEIGHT_NORMAL
                                                             : PANGO_WEIGHT_BOLD);
    pango_font_description_set_style(description.get(), font.style == FontStyle::kBoldItalic
                                                            ? PANGO_STYLE_ITALIC
                                                            : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout.get(), description.get());
    return layout;
  }

  void ApplyTextOptions(PangoLayout* layout) {
    FontOptionsPtr options(cairo_font_options_create());
    switch (textHint_) {
      case TextRenderingHint::kSystemDefault:
        break;
      case TextRenderingHint::kAntiAlias:
        cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        break;
      case TextRenderingHint::kClearTypeGridFit:
        // Sub-pixel colour fringes would show on a transparent off-screen
        // bitmap; grey anti-aliasing with light hinting stays crisp.
        cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
        break;
    }
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    PangoContext* context = pango_layout_get_context(layout);
    pango_cairo_context_set_font_options(context, options.get());
    pango_layout_context_changed(layout);
  }

  // Shortens an ellipsised text to whole words followed by an ellipsis.
  static void TrimAtWord(PangoLayout* layout, const std::string& text) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (text[i] == ' ' && text[i - 1] != ' ') cuts.push_back(i);
    }
    auto fits = [&](std::size_t cut) {
      std::string candidate = text.substr(0, cut) + "\u2026";
      pango_layout_set_text(layout, candidate.data(), static_cast<int>(candidate.size()));
      return !pango_layout_is_ellipsized(layout);
    };
    // A longer prefix never needs fewer lines, so the longest one that fits
    // is found by doubling, then halving: a long text costs a few layouts of
    // about the length that fits, not one layout per word.
    std::size_t fitting = 0;  // cuts[0 .. fitting) fit
    std::size_t failing = cuts.size();
    for (std::size_t probe = 0; probe < failing; probe = 2 * probe + 1) {
      if (!fits(cuts[probe])) {
        failing = probe;
        break;
      }
      fitting = probe + 1;
    }
    while (fitting < failing) {
      std::size_t middle = fitting + (failing - fitting) / 2;
      if (fits(cuts[middle])) {
        fitting = middle + 1;
      } else {
        failing = middle;
      }
    }
    if (fitting > 0 && fits(cuts[fitting - 1])) return;
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  }

  static std::string ValidUtf8(std::string_view text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
      return std::string(text);
    }
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result = valid;
    g_free(valid);
    return result;
  }

  static PangoAlignment Alignment(TextAlign align) {
    switch (align) {
      case TextAlign::kNear:
        return PANGO_ALIGN_LEFT;
      case TextAlign::kCenter:
        return PANGO_ALIGN_CENTER;
      case TextAlign::kFar:
        return PANGO_ALIGN_RIGHT;
    }
    return PANGO_ALIGN_LEFT;
  }

  static double Offset(TextAlign align, double room) {
    switch (align) {
      case TextAlign::kNear:
        return 0;
      case TextAlign::kCenter:
        return room / 2;
      case TextAlign::kFar:
        return room;
    }
    return 0;
  }

  Bitmap* target_;
  std::vector<std::uint32_t> shadow_;  // premultiplied copy of a straight-alpha target
  SurfacePtr surface_;
  ContextPtr context_;
  CanvasStatus status_ = CanvasStatus::kOk;
  SmoothingMode smoothing_ = SmoothingMode::kNone;
  InterpolationMode interpolation_ = InterpolationMode::kBilinear;
  PixelOffsetMode pixelOffset_ = PixelOffsetMode::kNone;
  TextRenderingHint textHint_ = TextRenderingHint::kSystemDefault;
  float scale_ = 1;
};

}  // namespace

std::unique_ptr<Canvas> CreateBitmapCanvas(Bitmap* target) { return CreateBitmapCanvas(target, 1); }

std::unique_ptr<Canvas> CreateBitmapCanvas(Bitmap* target, float scale) {
  if (target == nullptr || target->empty() || !(scale > 0) || scale > 64) return nullptr;
  // A straight-alpha target is drawn in a premultiplied shadow copy; moving
  // the vector into the canvas keeps the buffer the surface points at.
  std::vector<std::uint32_t> shadow;
  SurfacePtr surface = WrapBitmap(*target, &shadow);
  if (!surface) return nullptr;
  return std::make_unique<CairoCanvas>(target, std::move(surface), std::move(shadow), scale);
}

}  // namespace miren::platform
