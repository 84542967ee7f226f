#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine::Limits {

// The bounds on what content may ask for, checked at load before anything is allocated or looped
// over. Each is far above what real content needs (the largest file today is a 290 KB scene, the
// largest picture 1080 x 1920), so only a broken or hostile file reaches one. The README lists them.

/// A JSON content file (scene, template, data asset, clip): larger is refused before it is read.
constexpr std::uintmax_t MaxJsonFileBytes = 16 * 1024 * 1024;
/// A picture file.
constexpr std::uintmax_t MaxPictureFileBytes = 32 * 1024 * 1024;
/// A sound file (an effect, or the music loop): read whole, so it is bounded like a picture.
constexpr std::uintmax_t MaxSoundFileBytes = 16 * 1024 * 1024;
/// A picture's width and height, read from its header before it is decoded. 4096 x 4096 RGBA is
/// 64 MiB once decoded, so even a picture at the bound keeps a run well under 200 MB; nothing on
/// the 1080 x 1920 canvas needs more (8192 a side would be 256 MiB for one picture).
constexpr int MaxPictureSide = 4096;
/// A text field of content (a label's text, a name, a description), in bytes. SDL2_ttf renders a
/// label into one surface; this many bytes at the largest font stays within tens of megabytes.
constexpr std::size_t MaxTextBytes = 1000;
/// The pixels SDL2_ttf may render one label into (64 MiB as RGBA). The longest text at the largest
/// font is far past this, so the renderer measures a text first and draws nothing (logging why)
/// for one that would not fit; a real label is a few hundred thousand pixels.
constexpr double MaxTextPixels = 16.0 * 1024 * 1024;
/// A text label's font size, in canvas pixels.
constexpr float MaxFontSize = 256.0f;
/// An object's rect size, in canvas pixels (a hundred canvases wide).
constexpr float MaxObjectSize = 100000.0f;

/// Numbers of scene-set fields that may not exceed a bound, checked as scene files are read (by
/// class and field name, so no reader needs the class itself).
struct FieldMaximum {
    const char* ClassName;
    const char* Field;
    double Most;
};
inline constexpr FieldMaximum FieldMaxima[] = {
    {"TextLabel", "fontSize", MaxFontSize},
};

}  // namespace Engine::Limits
