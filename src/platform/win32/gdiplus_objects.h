// Owners of GDI+ objects for this layer's .cc files (which include the
// system's headers before this one): each deletes its object when it goes.
#pragma once

#include <memory>

namespace miren::platform::gdiplus {

template <typename Object, Gdiplus::GpStatus (*Delete)(Object*)>
struct Deleter {
  void operator()(Object* object) const { Delete(object); }
};

template <typename Object, Gdiplus::GpStatus (*Delete)(Object*)>
using Owned = std::unique_ptr<Object, Deleter<Object, Delete>>;

using BitmapPtr = Owned<Gdiplus::GpImage, Gdiplus::DllExports::GdipDisposeImage>;
using GraphicsPtr = Owned<Gdiplus::GpGraphics, Gdiplus::DllExports::GdipDeleteGraphics>;
using PathPtr = Owned<Gdiplus::GpPath, Gdiplus::DllExports::GdipDeletePath>;
using BrushPtr = Owned<Gdiplus::GpBrush, Gdiplus::DllExports::GdipDeleteBrush>;
using PenPtr = Owned<Gdiplus::GpPen, Gdiplus::DllExports::GdipDeletePen>;
using FontFamilyPtr = Owned<Gdiplus::GpFontFamily, Gdiplus::DllExports::GdipDeleteFontFamily>;
using FontPtr = Owned<Gdiplus::GpFont, Gdiplus::DllExports::GdipDeleteFont>;
using StringFormatPtr = Owned<Gdiplus::GpStringFormat, Gdiplus::DllExports::GdipDeleteStringFormat>;
using ImageAttributesPtr =
    Owned<Gdiplus::GpImageAttributes, Gdiplus::DllExports::GdipDisposeImageAttributes>;

// A GDI+ bitmap over the pixels of one of ours (no copy), in its format.
// Null when GDI+ refuses it.
inline BitmapPtr WrapPixels(int width, int height, bool premultiplied, void* pixels) {
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (Gdiplus::DllExports::GdipCreateBitmapFromScan0(
          width, height, width * 4, premultiplied ? PixelFormat32bppPARGB : PixelFormat32bppARGB,
          static_cast<BYTE*>(pixels), &bitmap) != Gdiplus::Ok) {
    return nullptr;
  }
  return BitmapPtr(bitmap);
}

}  // namespace miren::platform::gdiplus
