// The update bar's content: status texts, percentage and track, the Check
// button and the main button with its pulse halo. Its frame and heading are
// in the composed background.
#include <algorithm>
#include <cmath>
#include <string>

#include "ui/render/hit_items.h"
#include "ui/render/toolkit.h"
#include "ui/render/update_bar_text.h"
#include "ui/render/window_panels.h"
#include "ui/render/window_rules.h"

namespace miren {

using platform::Brush;
using platform::PointF;
using platform::TextFormat;
using platform::TextTrimming;
using platform::WithAlpha;

namespace {

constexpr double kHaloPeriodMs = 2400;
// Space kept between the download sizes and the file counter beside them.
constexpr float kFileTextGap = 8;

// The track runs along the bottom of the status box `s`.
void DrawTrack(Canvas& c, const RectF& s, double fill, Argb accent) {
  const float top = s.bottom() - 6;
  FillRoundedRect(c, RectF{s.x, top, s.width, 6}, 3, 0x28FFFFFF);
  const double f = std::clamp(fill, 0.0, 1.0);
  if (!(f > 0)) return;
  const float m = std::max(6.0f, static_cast<float>(s.width * f));
  FillRoundedRect(c, RectF{s.x - 2, top - 3, m + 4, 12}, 6, WithAlpha(accent, 0x32));
  Path bar;
  RoundedRectPath(bar, RectF{s.x, top, m, 6}, 3);
  c.FillPath(Brush::LinearGradient(PointF{s.x - 1, 0}, PointF{s.right() + 1, 0},
                                   BlendColor(accent, 255, 255, 255, 0.45f, 0xFF),
                                   WithAlpha(accent, 0xFF)),
             bar);
}

// RoundedRectPath's figure added to a path instead of replacing it.
void AppendRoundedRect(Path& path, const RectF& rect, float radius) {
  Path figure;
  RoundedRectPath(figure, rect, radius);
  for (const Path::Element& e : figure.elements()) {
    // Only arcs are copied. A figure without arcs would add no outline, so the radius must be one
    // that RoundedRectPath turns into arcs.
    if (e.op == Path::Op::kArc) path.AddArc(e.bounds, e.startDegrees, e.sweepDegrees);
  }
  path.CloseFigure();
}

}  // namespace

UpdateBarFacts UpdateBarFactsOf(const LauncherWindowState& state) {
  UpdateBarFacts f;
  f.phase = state.phase;
  f.gamePresent = state.gamePresent;
  f.maintenance = IsMaintenance(state);
  f.serverVersionText = ServerVersionText(state);
  f.message = state.statusText;
  f.failure = state.statusFailure;
  f.checking = state.progress.checking;
  f.fileIndex = state.progress.fileIndex;
  f.fileTotal = state.progress.fileTotal;
  f.bytesDone = state.progress.bytesDone;
  f.bytesTotal = state.progress.bytesTotal;
  return f;
}

void DrawUpdateStatus(Canvas& c, const PaintContext& context, const platform::Rect& panel) {
  const RectF s = panel.ToRectF();
  const LauncherWindowState& state = context.state;
  const UpdateBarFacts facts = UpdateBarFactsOf(state);
  const StatusLine status = StatusLineFor(facts);
  if (IsDownloading(facts)) {
    const SpeedMeterState& meter = state.speedMeter;
    const SpeedState speedState = SpeedStateOf(meter.speed, meter.lastDataTick, context.tick);
    const RectF upper{s.x, s.y + 20, s.width, 19};
    PanelText(c, status.text, upper, 14, FontStyle::kRegular, Palette::TextPrimary);
    // The file counter shares the line with the sizes and starts only past
    // them, so long counters end in an ellipsis instead of overwriting the
    // sizes (a 15 GB download of 49 402 files needs more than the line).
    const float sizeWidth = c.MeasureTextWidth(
        status.text, platform::Font{std::string(kTextFamily), 14, FontStyle::kRegular});
    const float fileLeft = std::min(upper.width, sizeWidth + kFileTextGap);
    PanelText(c, FormatFileText(facts.fileIndex, facts.fileTotal),
              RectF{upper.x + fileLeft, upper.y, upper.width - fileLeft, upper.height}, 12,
              FontStyle::kRegular, Palette::TextSecondary, TextAlign::kFar);
    const Argb speedColor = speedState == SpeedState::kFlowing
                                ? BlendColor(context.accent(), 255, 255, 255, 0.55f, 0xFF)
                                : Palette::TextSecondary;
    PanelText(c, FormatSpeedText(meter.speed, speedState), RectF{s.x, s.y + 39, s.width, 19}, 14,
              FontStyle::kBold, speedColor);
    if (speedState == SpeedState::kFlowing) {
      const std::string left = FormatTimeLeft(facts.bytesDone, facts.bytesTotal, meter.speed);
      if (!left.empty()) {
        PanelText(c, left, RectF{s.x + 86, s.y, 70, 22}, 12, FontStyle::kRegular,
                  Palette::TextSecondary, TextAlign::kFar);
      }
    }
  } else {
    // A long message wraps onto a second line and is cut at a word.
    c.DrawText(status.text, StatusLineRect(panel).ToRectF(),
               platform::Font{std::string(kTextFamily), 14, FontStyle::kRegular}, status.color,
               TextFormat{TextAlign::kNear, TextAlign::kCenter, TextTrimming::kEllipsisWord, true});
  }
  PanelText(c, FormatPercentage(status.fill), RectF{s.right() - 50, s.y, 50, 22}, 13,
            FontStyle::kBold, Palette::TextPrimary, TextAlign::kFar);
  DrawTrack(c, s, status.fill, context.accent());
}

void DrawCheckButton(Canvas& c, const PaintContext& context, const platform::Rect&) {
  const HitItem* item = context.Find(HitKind::kCheckButton);
  if (item == nullptr || !item->enabled) return;
  const bool active = context.IsActive(*item);
  const bool pressed = context.IsPressed(*item);
  const RectF r = item->rect.ToRectF();
  DrawSecondaryButton(c, r, context.accent(), active, context.IsHovered(*item), pressed, 8);
  const float dy = pressed ? 1.0f : 0.0f;
  DrawGlyph(c, U'\uE9D5', RectF{r.x, r.y + 6 + dy, r.width, 30}, 18,
            active ? BlendColor(context.accent(), 255, 255, 255, 0.3f, 0xFF) : Palette::TextDim);
  PanelText(c, "Check", RectF{r.x, r.y + 36 + dy, r.width, 18}, 11, FontStyle::kBold,
            active ? Palette::TextPrimary : Palette::TextDim, TextAlign::kCenter);
}

void DrawMainButton(Canvas& c, const PaintContext& context, const platform::Rect&) {
  const HitItem* item = context.Find(HitKind::kMainButton);
  if (item == nullptr) return;
  const LauncherWindowState& state = context.state;
  const bool active = context.IsActive(*item);
  const bool pressed = context.IsPressed(*item);
  const RectF r = item->rect.ToRectF();
  const Argb accent = context.accent();
  if (active) {
    const double p = static_cast<double>(context.tick % static_cast<std::uint64_t>(kHaloPeriodMs)) /
                     kHaloPeriodMs * 6.2832;
    const double g = (std::sin(p) * 0.5 + 0.5) * 22 + 10;
    // The opaque button covers the middle of every halo layer, so each is
    // filled as a ring around a rounded rectangle 2 pixels inside the
    // button (the fill rule is even-odd): the same pixels for a third of
    // the work, 20 times a second.
    const RectF hidden{r.x + 2, r.y + 2, r.width - 4, r.height - 4};
    for (int n = 4; n >= 1; --n) {
      const float grow = 3.0f * n;
      const auto alpha = static_cast<std::uint32_t>((5 - n) * g * 0.25);
      Path ring;
      RoundedRectPath(ring, RectF{r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow},
                      grow + 14);
      AppendRoundedRect(ring, hidden, 12);
      c.FillPath(Brush::Solid(WithAlpha(accent, alpha)), ring);
    }
  }
  DrawPrimaryButton(c, r, accent, active, context.IsHovered(*item), pressed, 14);
  if (active) {
    Path gloss;
    RoundedRectPath(gloss, RectF{r.x + 2, r.y + 2, r.width - 4, 36}, 12);
    c.FillPath(Brush::LinearGradient(PointF{0, r.y}, PointF{0, r.y + 38}, 0x3CFFFFFF, 0x00FFFFFF),
               gloss);
  }
  const Argb color = active || state.phase == PatchPhase::kUpdating ? Palette::White : 0xA0FFFFFFu;
  const float y = r.y + (pressed ? 1.0f : 0.0f);
  char32_t glyph = U'\uE768';
  std::string_view label = "PLAY";
  bool wide = false;  // the longer labels start further left in a smaller size
  switch (state.phase) {
    case PatchPhase::kUpdateAvailable:
      glyph = U'\uE896';
      label = "UPDATE";
      wide = true;
      break;
    case PatchPhase::kUpdating:
      glyph = U'\uE896';
      label = "UPDATING";
      wide = true;
      break;
    case PatchPhase::kFailed:
      glyph = U'\uE72C';
      label = "RETRY";
      break;
    default:
      break;
  }
  if (wide) {
    DrawGlyph(c, glyph, RectF{r.x + 18, y, 40, r.height}, 22, color);
    PanelText(c, label, RectF{r.x + 60, y, 172, r.height}, 28, FontStyle::kBoldItalic, color);
  } else {
    DrawGlyph(c, glyph, RectF{r.x + 40, y, 40, r.height}, 26, color);
    PanelText(c, label, RectF{r.x + 82, y, 146, r.height}, 34, FontStyle::kBoldItalic, color);
  }
}

}  // namespace miren
