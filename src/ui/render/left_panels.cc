// The sidebar tabs, the window buttons, the news rows and the banner.
#include <string>

#include "common/text.h"
#include "common/unicode.h"
#include "ui/render/toolkit.h"
#include "ui/render/window_panels.h"

namespace miren {

using platform::Brush;
using platform::Pen;
using platform::PointF;
using platform::WithAlpha;

namespace {

struct Tab {
  char32_t glyph;
  const char* label;
};
constexpr Tab kTabs[] = {{U'\uE80F', "Home"},
                         {U'\uE8A5', "News"},
                         {U'\uE787', "Event"},
                         {U'\uE82D', "Guide"},
                         {U'\uE897', "Support"}};

void DrawSelectedTab(Canvas& c, const RectF& t, const RectF& inner, Argb accent) {
  Path pill;
  RoundedRectPath(pill, inner, 12);
  c.FillPath(Brush::LinearGradient(PointF{0, inner.y}, PointF{0, inner.bottom()},
                                   WithAlpha(accent, 0x5F), WithAlpha(accent, 0x28)),
             pill);
  c.DrawPath(Pen{WithAlpha(accent, 0xAA), 1}, pill);
  FillRoundedRect(c, RectF{0, t.y + 18, 4, t.height - 36}, 2, WithAlpha(accent, 0xFF));
}

struct WindowButton {
  HitKind kind;
  char32_t glyph;
  float size;
  Argb hoverFill;
};
constexpr WindowButton kWindowButtons[] = {{HitKind::kOptions, U'\uE713', 16, 0x3CFFFFFF},
                                           {HitKind::kMinimize, U'\uE921', 12, 0x3CFFFFFF},
                                           {HitKind::kClose, U'\uE8BB', 12, 0xE6D23246}};

struct Badge {
  std::string label;
  Argb color;  // with its alpha
};

Badge FeedBadge(const std::u16string& kind) {
  if (kind == u"event") return {"Event", WithAlpha(0xFF8B5CF6, 0xD2)};
  if (kind == u"maintenance") return {"Maint.", WithAlpha(0xFFE69628, 0xD2)};
  if (kind == u"warning") return {"Warning", WithAlpha(0xFFE64646, 0xD2)};
  return {"Info", WithAlpha(0xFF3B82F6, 0xD2)};
}

Badge ConfiguredBadge(const std::u16string& kind, Argb accent) {
  std::string label = Utf16ToUtf8(kind);
  const std::string lower = LowerAscii(label);
  Argb color = Palette::TextDim;
  if (lower == "update") {
    color = accent;
  } else if (lower == "event") {
    color = 0xFF3B82F6;
  } else if (lower == "notice") {
    color = 0xFFE69628;
  }
  return {std::move(label), WithAlpha(color, 0xC8)};
}

void DrawBadge(Canvas& c, const RectF& row, const Badge& badge) {
  const RectF box{row.x + 6, row.y + 5, 64, 22};
  FillRoundedRect(c, box, 11, badge.color);
  PanelText(c, badge.label, box, 12, FontStyle::kBold, Palette::White, TextAlign::kCenter);
}

}  // namespace

void DrawSidebarTabs(Canvas& c, const PaintContext& context, const platform::Rect&) {
  const Argb accent = context.accent();
  for (const HitItem& item : context.state.hitItems) {
    if (item.kind != HitKind::kSideTab || item.index < 0 || item.index > 4) continue;
    const Tab& tab = kTabs[item.index];
    const RectF t = item.rect.ToRectF();
    const RectF inner{t.x + 12, t.y + 6, t.width - 24, t.height - 12};
    const bool home = item.index == 0;
    const bool hovered = context.IsHovered(item);
    if (home) {
      DrawSelectedTab(c, t, inner, accent);
    } else if (hovered) {
      FillRoundedRect(c, inner, 12, 0x1AFFFFFF);
    }
    Argb color = 0xFF5C5E6E;
    if (home) {
      color = Palette::White;
    } else if (item.enabled) {
      color = hovered ? Palette::TextPrimary : 0xFFAAACBC;
    }
    DrawGlyph(c, tab.glyph, RectF{t.x, t.y + 12, t.width, 28}, 19, color);
    PanelText(c, tab.label, RectF{t.x, t.y + 40, t.width, 20}, 11,
              home ? FontStyle::kBold : FontStyle::kRegular, color, TextAlign::kCenter);
  }
}

void DrawWindowButtons(Canvas& c, const PaintContext& context, const platform::Rect& panel) {
  // The separator sets the social links apart from the window buttons, so it
  // goes with them; news rows share their kind but not the header.
  for (const HitItem& item : context.state.hitItems) {
    if (item.kind == HitKind::kLinkRow && !item.label.empty()) {
      c.FillRectangle(Brush::Solid(0x2DFFFFFF),
                      RectF{float(panel.left), float(panel.top + 6), 1, 24});
      break;
    }
  }
  for (const WindowButton& button : kWindowButtons) {
    const HitItem* item = context.Find(button.kind);
    if (item == nullptr) continue;
    const RectF r = item->rect.ToRectF();
    const bool hovered = context.IsHovered(*item);
    FillRoundedRect(c, r, 10, hovered ? button.hoverFill : 0x5A080912u);
    Argb glyph = Palette::TextPrimary;
    if (hovered) {
      glyph = Palette::White;
    } else if (button.kind == HitKind::kOptions) {
      glyph = BlendColor(context.accent(), 255, 255, 255, 0.35f, 0xFF);
    }
    DrawGlyph(c, button.glyph, r, button.size, glyph);
  }
}

void DrawNewsRows(Canvas& c, const PaintContext& context, const platform::Rect& panel) {
  const LauncherWindowState& state = context.state;
  const bool fromFeed = !state.feedNotices.empty();
  const std::vector<NoticeItem>& notices =
      fromFeed ? state.feedNotices : state.settings.launcherNews;
  if (notices.empty()) {
    const RectF n = panel.ToRectF();
    PanelText(c, "No news yet.", RectF{n.x + 20, n.y + 56, n.width - 40, 30}, 14,
              FontStyle::kRegular, Palette::TextSecondary);
    return;
  }
  for (const HitItem& item : state.hitItems) {
    if (item.kind != HitKind::kLinkRow || !item.label.empty() || item.index < 0 ||
        static_cast<std::size_t>(item.index) >= notices.size()) {
      continue;
    }
    const NoticeItem& notice = notices[static_cast<std::size_t>(item.index)];
    const RectF row = item.rect.ToRectF();
    if (context.IsHovered(item)) FillRoundedRect(c, row, 6, 0x16FFFFFF);
    if (fromFeed) {
      DrawBadge(c, row, FeedBadge(notice.kind));
      std::string text = Utf16ToUtf8(notice.title);
      if (!notice.body.empty()) text += "  \u00B7  " + Utf16ToUtf8(notice.body);
      PanelText(c, text, RectF{row.x + 80, row.y, row.width - 86, row.height}, 14,
                FontStyle::kRegular, Palette::TextPrimary);
    } else {
      DrawBadge(c, row, ConfiguredBadge(notice.kind, context.accent()));
      PanelText(c, Utf16ToUtf8(notice.title), RectF{row.x + 80, row.y, row.width - 170, row.height},
                14, FontStyle::kRegular, Palette::TextPrimary);
      PanelText(c, Utf16ToUtf8(notice.body), RectF{row.x, row.y, row.width - 6, row.height}, 12,
                FontStyle::kRegular, Palette::TextSecondary, TextAlign::kFar);
    }
  }
}

void DrawBanner(Canvas& c, const PaintContext& context, const platform::Rect& panel) {
  const LauncherWindowState& state = context.state;
  const LauncherSettings& settings = state.settings;
  const Argb accent = context.accent();
  const RectF b = panel.ToRectF();
  const HitItem* hoveredItem = context.hovered();
  const bool hovered = hoveredItem != nullptr && hoveredItem->kind >= HitKind::kBanner;
  const std::vector<GalleryItem>& gallery = state.theme.gallery;

  Path shape;
  RoundedRectPath(shape, b, 10);
  c.SetClip(shape);
  if (gallery.empty()) {
    c.FillRectangle(Brush::LinearGradient(PointF{b.x, b.y}, PointF{b.right(), b.bottom()},
                                          BlendColor(accent, 10, 11, 20, 0.55f, 0xFF),
                                          BlendColor(accent, 10, 11, 20, 0.15f, 0xFF)),
                    b);
    for (float k : {0.0f, 60.0f, 120.0f, 180.0f}) {
      const PointF stripe[] = {{b.x + 120 + k, b.y},
                               {b.x + 150 + k, b.y},
                               {b.x + 70 + k, b.bottom()},
                               {b.x + 40 + k, b.bottom()}};
      Path path;
      path.AddPolygon(stripe);
      c.FillPath(Brush::Solid(0x12FFFFFF), path);
    }
    if (!settings.eventTitle.empty()) {
      PanelText(c, settings.eventTitle, RectF{b.x + 20, b.y + 20, b.width - 40, 60}, 26,
                FontStyle::kBoldItalic, Palette::TextPrimary);
      PanelText(c, settings.eventLine1, RectF{b.x + 20, b.y + 88, b.width - 40, 28}, 17,
                FontStyle::kBold, Palette::TextPrimary);
      PanelText(c, settings.eventLine2, RectF{b.x + 20, b.y + 116, b.width - 40, 26}, 14,
                FontStyle::kRegular, 0xFFDCDEEB);
    } else {
      PanelText(c, settings.gameTitle, RectF{b.x + 20, b.y, b.width - 40, b.height}, 24,
                FontStyle::kBoldItalic, Palette::TextPrimary);
    }
  } else {
    const std::size_t count = gallery.size();
    const GalleryItem& slide = gallery[state.slideIndex % count];
    if (!slide.thumbnail.empty()) {
      c.SetInterpolationMode(platform::InterpolationMode::kNearestNeighbor);
      c.DrawBitmap(slide.thumbnail, b,
                   RectF{0, 0, float(slide.thumbnail.width()), float(slide.thumbnail.height())});
      c.SetInterpolationMode(platform::InterpolationMode::kHighQualityBicubic);
    }
    c.FillRectangle(Brush::LinearGradient(PointF{0, b.y + 60}, PointF{0, b.bottom() + 1},
                                          0x0006070E, 0xDC06070E),
                    RectF{b.x, b.y + 60, b.width, b.height - 60});
    if (hovered) c.FillRectangle(Brush::Solid(0x14FFFFFF), b);
    PanelText(
        c, slide.caption,
        RectF{b.x + 16, b.bottom() - 40, b.width - 32 - 14.0f * static_cast<float>(count), 30}, 16,
        FontStyle::kBold, Palette::White);
  }
  c.ResetClip();
  c.DrawPath(hovered ? Pen{WithAlpha(accent, 0xFF), 2} : Pen{0x46FFFFFF, 1}, shape);

  if (gallery.size() < 2) return;
  for (const HitItem& item : state.hitItems) {
    if (item.kind != HitKind::kBannerDot) continue;
    const RectF r = item.rect.ToRectF();
    const bool current = static_cast<std::size_t>(item.index) == state.slideIndex % gallery.size();
    const float d = current ? 9.0f : 7.0f;
    const Argb color =
        current ? WithAlpha(accent, 0xFF) : (context.IsHovered(item) ? 0xE6FFFFFFu : 0x8CFFFFFFu);
    c.FillEllipse(Brush::Solid(color),
                  RectF{r.x + (r.width - d) / 2, r.y + (r.height - d) / 2, d, d});
  }
  if (!hovered) return;
  for (const HitItem& item : state.hitItems) {
    if (item.kind != HitKind::kBannerLeft && item.kind != HitKind::kBannerRight) continue;
    const RectF r = item.rect.ToRectF();
    c.FillEllipse(Brush::Solid(context.IsHovered(item) ? WithAlpha(accent, 0xE6) : 0x9606070Eu), r);
    DrawGlyph(c, item.kind == HitKind::kBannerLeft ? U'\uE76B' : U'\uE76C', r, 11, Palette::White);
  }
}

}  // namespace miren
