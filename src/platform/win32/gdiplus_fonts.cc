#include <windows.h>
// The GDI+ headers need windows.h first.
#include <gdiplus.h>

#include <cwchar>
#include <map>
#include <mutex>
#include <vector>

#include "platform/icon_glyphs.h"
#include "platform/win32/gdiplus_fonts.h"
#include "platform/win32/wide.h"

namespace miren::platform::gdiplus {
namespace {

using namespace Gdiplus::DllExports;

FontFamilyPtr Installed(const wchar_t* name) {
  Gdiplus::GpFontFamily* family = nullptr;
  if (GdipCreateFontFamilyFromName(name, nullptr, &family) != Gdiplus::Ok || family == nullptr) {
    return nullptr;
  }
  return FontFamilyPtr(family);
}

// The width of a line of the launcher's typical words in the family, at
// 100 pixels; 0 when it cannot be measured.
float SampleWidth(Gdiplus::GpFontFamily* family) {
  static constexpr wchar_t kSample[] = L"GAME CLIENT Updating 1840 / 49402 files 13.0 MB/s";
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromScan0(1, 1, 4, PixelFormat32bppARGB, nullptr, &bitmap) != Gdiplus::Ok) {
    return 0;
  }
  BitmapPtr bitmapOwner(bitmap);
  Gdiplus::GpGraphics* graphics = nullptr;
  if (GdipGetImageGraphicsContext(bitmap, &graphics) != Gdiplus::Ok) return 0;
  GraphicsPtr graphicsOwner(graphics);
  Gdiplus::GpFont* font = nullptr;
  if (GdipCreateFont(family, 100, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel, &font) !=
      Gdiplus::Ok) {
    return 0;
  }
  FontPtr fontOwner(font);
  const Gdiplus::RectF layout(0, 0, 1e6f, 400);
  Gdiplus::RectF bounds;
  if (GdipMeasureString(graphics, kSample, static_cast<INT>(std::wcslen(kSample)), font, &layout,
                        nullptr, &bounds, nullptr, nullptr) != Gdiplus::Ok) {
    return 0;
  }
  return bounds.Width;
}

// Where Windows' text face is missing (Windows 7 before its updates, Wine):
// of the faces that may stand in for it, the installed one whose sample
// line is narrowest, so the boxes laid out for the text face still hold
// their words. Chosen once: fonts are not installed under a running window.
const std::wstring& TextFallbackName() {
  static const std::wstring chosen = [] {
    std::wstring best;
    float bestWidth = 0;
    for (const wchar_t* name :
         {L"Tahoma", L"Open Sans", L"Arial", L"Liberation Sans", L"DejaVu Sans"}) {
      FontFamilyPtr family = Installed(name);
      if (!family) continue;
      const float width = SampleWidth(family.get());
      if (width <= 0) continue;
      if (best.empty() || width < bestWidth) {
        best = name;
        bestWidth = width;
      }
    }
    return best;
  }();
  return chosen;
}

bool QueryGlyphs(const std::wstring& family, std::wstring_view text) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return false;
  LOGFONTW description{};
  description.lfHeight = -64;
  description.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(description.lfFaceName, family.c_str(), LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&description);
  bool drawn = false;
  if (font != nullptr) {
    HGDIOBJ previous = SelectObject(dc, font);
    // The system hands out another face for a name it does not know.
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    drawn = _wcsicmp(face, family.c_str()) == 0;
    if (drawn && !text.empty()) {
      std::vector<WORD> glyphs(text.size());
      drawn = GetGlyphIndicesW(dc, std::wstring(text).c_str(), static_cast<int>(text.size()),
                               glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
      for (WORD glyph : glyphs) drawn = drawn && glyph != 0xFFFF;
    }
    SelectObject(dc, previous);
    DeleteObject(font);
  }
  DeleteDC(dc);
  return drawn;
}

}  // namespace

FontFamilyPtr FindFamily(const std::string& name) {
  if (FontFamilyPtr family = Installed(WideFromUtf8(name).c_str())) return family;
  if (FontFamilyPtr family = Installed(WideFromUtf8(kTextFontFamily).c_str())) return family;
  if (const std::wstring& fallback = TextFallbackName(); !fallback.empty()) {
    if (FontFamilyPtr family = Installed(fallback.c_str())) return family;
  }
  Gdiplus::GpFontFamily* family = nullptr;
  if (GdipGetGenericFontFamilySansSerif(&family) == Gdiplus::Ok && family != nullptr) {
    return FontFamilyPtr(family);
  }
  return nullptr;
}

bool FamilyHasGlyphs(const std::string& family, std::wstring_view text) {
  static std::mutex mutex;
  static std::map<std::wstring, bool> known;
  const std::wstring wideFamily = WideFromUtf8(family);
  std::wstring key = wideFamily;
  key += L'\n';
  key += text;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = known.find(key); it != known.end()) return it->second;
  }
  const bool drawn = QueryGlyphs(wideFamily, text);
  std::lock_guard<std::mutex> lock(mutex);
  known.emplace(std::move(key), drawn);
  return drawn;
}

}  // namespace miren::platform::gdiplus
