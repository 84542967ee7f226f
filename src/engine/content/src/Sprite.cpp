/*
 * Loads a picture file's facts without decoding its pixels: it works out whether the file is a PNG
 * or an SVG, reads the size from the header, and checks that the file's end is present.
 * Sprite::FromFile drives this: it reads the head of the file, passes it to the PNG or SVG size
 * reader, then passes a short tail to the matching completeness check. Problems found on that path
 * are thrown as ContentError through Fail, so a returned sprite has passed them all.
 * Sprite::SvgForSize works on SVG text alone; it shares the root element parser and rewrites the
 * root's attributes so the drawing fills a requested size.
 */
#include "engine/content/Sprite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/Limits.h"
#include "engine/core/ContentError.h"

namespace Engine {
namespace {

// An SVG's root element sits near the top; a header this long is plenty and keeps big files cheap.
constexpr std::size_t HeaderLimit = 64 * 1024;

// Being noreturn, a call ends the path it is on, so callers can go on to use the values they just
// checked without an else or a return.
[[noreturn]] void Fail(const std::string& file, const std::string& what) {
    throw ContentError("Sprite '" + file + "': " + what);
}

// Each byte is widened to 32 unsigned bits before its shift, because a plain byte would be
// promoted to signed int and a high first byte could not be shifted by 24 cleanly. The bytes 0, 0,
// 1, 0 give 256. The caller must have four readable bytes.
std::uint32_t ReadBigEndian(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

// The length is tested first so the comparison stays inside the text. The bytes are compared as
// unsigned, since 0x89 would be negative where char is signed and would not match.
bool IsPng(std::string_view head) {
    static constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return head.size() >= 8 &&
           std::equal(Signature, Signature + 8, reinterpret_cast<const unsigned char*>(head.data()));
}

void ReadPngSize(const std::string& file, std::string_view head, int& width, int& height) {
    // Signature, then the IHDR chunk: length 13, type, width and height as big-endian integers.
    if (head.size() < 24 || head.substr(12, 4) != "IHDR") {
        Fail(file, "the PNG has no IHDR header");
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
    // Offset 16 is 8 signature bytes, 4 of chunk length and 4 of chunk type; the height follows at
    // 20 and ends at 24, the minimum length tested above.
    const std::uint32_t w = ReadBigEndian(bytes + 16);
    const std::uint32_t h = ReadBigEndian(bytes + 20);
    if (w == 0 || h == 0) {
        Fail(file, "the PNG header gives an invalid size " + std::to_string(w) + " x " + std::to_string(h));
    }
    // The limit is compared in unsigned form, before the casts to int below, so a header value
    // above the int range is rejected instead of turning negative.
    constexpr auto Limit = static_cast<std::uint32_t>(Limits::MaxPictureSide);
    if (w > Limit || h > Limit) {
        Fail(file, "the picture is " + std::to_string(w) + " x " + std::to_string(h) + ", larger than the " +
                       std::to_string(Limit) + " x " + std::to_string(Limit) + " a picture may be");
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

// ---- SVG: just enough XML to find the root element and its attributes ----

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    return at;
}

/// The position of the root element's '<', skipping the XML declaration, comments, processing
/// instructions and the document type; npos when there is none.
std::size_t FindRootElement(std::string_view text) {
    std::size_t at = 0;
    // A UTF-8 byte order mark is not white space to SkipSpace, so it has to be stepped over before
    // the first '<' is looked for.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        at = 3;
    }
    for (;;) {
        at = SkipSpace(text, at);
        if (at >= text.size() || text[at] != '<') {
            return std::string_view::npos;
        }
        // Positions found in rest are relative to at, which is why they are added to it further
        // down.
        std::string_view rest = text.substr(at);
        std::string_view close;
        if (rest.substr(0, 4) == "<!--") {
            close = "-->";
        } else if (rest.substr(0, 2) == "<?") {
            close = "?>";
        } else if (rest.substr(0, 2) == "<!") {
            // A document type; an internal subset in brackets may hold '>' characters.
            const std::size_t bracket = rest.find('[');
            const std::size_t end = rest.find('>');
            // A '[' counts as an internal subset only when it comes before the first '>'; a later
            // one belongs to other text. In <!DOCTYPE svg [<!ENTITY a "b">]> the first '>' is at
            // 29, inside the subset, so the search restarts from the ']' at 30 and the declaration
            // ends at 31.
            if (bracket != std::string_view::npos && bracket < end) {
                const std::size_t subsetEnd = rest.find("]", bracket);
                if (subsetEnd == std::string_view::npos) {
                    return std::string_view::npos;
                }
                const std::size_t after = rest.find('>', subsetEnd);
                if (after == std::string_view::npos) {
                    return std::string_view::npos;
                }
                at += after + 1;
                continue;
            }
            close = ">";
        } else {
            return at;
        }
        const std::size_t end = rest.find(close, 2);
        if (end == std::string_view::npos) {
            return std::string_view::npos;
        }
        at += end + close.size();
    }
}

// What ReadSvgRoot learned from the root tag. Positions are byte offsets into the text that was
// parsed, so they are valid only together with that same text.
struct SvgRoot {
    bool Found = false;
    std::optional<std::string> Width;
    std::optional<std::string> Height;
    std::optional<std::string> ViewBox;
    // Records that the attribute is present, whatever its value.
    bool PreserveAspectRatio = false;
    // Where the root's name ends, and the spans of its width and height attributes (first byte,
    // one past the closing quote), for SvgForSize.
    std::size_t NameEnd = 0;
    std::vector<std::pair<std::size_t, std::size_t>> SizeSpans;
    bool Complete = false;  // the attribute list was read to the tag's end
};

// Scans the root tag once, left to right. When the text ends early or an attribute is malformed,
// it returns what it has so far with Complete still false; ReadSvgSize accepts such a partial
// result, SvgForSize does not.
SvgRoot ReadSvgRoot(std::string_view text) {
    SvgRoot root;
    std::size_t at = FindRootElement(text);
    if (at == std::string_view::npos) {
        return root;
    }
    ++at;
    const std::size_t nameStart = at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])) && text[at] != '>' &&
           text[at] != '/') {
        ++at;
    }
    std::string_view name = text.substr(nameStart, at - nameStart);
    // A namespace prefix is dropped for the comparison only, so svg:svg matches too, while NameEnd
    // still marks the end of the full name in the text.
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
        name = name.substr(colon + 1);
    }
    if (name != "svg") {
        return root;
    }
    root.Found = true;
    root.NameEnd = at;
    for (;;) {
        at = SkipSpace(text, at);
        if (at >= text.size() || text[at] == '>' || text[at] == '/') {
            // Stopping inside the text means a '>' or '/' was reached; running off its end means
            // the tag was cut, for instance by the header limit.
            root.Complete = at < text.size();
            return root;
        }
        const std::size_t keyStart = at;
        while (at < text.size() && text[at] != '=' && !std::isspace(static_cast<unsigned char>(text[at])) &&
               text[at] != '>') {
            ++at;
        }
        const std::string_view key = text.substr(keyStart, at - keyStart);
        at = SkipSpace(text, at);
        if (at >= text.size() || text[at] != '=') {
            // at already stands on the next attribute or the tag's end, so the loop goes on from
            // there.
            continue;  // an attribute without a value
        }
        at = SkipSpace(text, at + 1);
        if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) {
            return root;
        }
        const char quote = text[at];
        // Only the same quote character closes the value, so a '>' or the other kind of quote may
        // appear inside it.
        const std::size_t valueEnd = text.find(quote, at + 1);
        if (valueEnd == std::string_view::npos) {
            return root;
        }
        std::string value(text.substr(at + 1, valueEnd - at - 1));
        // Moved past the closing quote before the spans are stored, so that a span covers the
        // whole attribute. In <svg width="10"> the width span is 5 to 15. Spans are added in text
        // order, which SvgForSize relies on when it cuts them out.
        at = valueEnd + 1;
        if (key == "width") {
            root.Width = std::move(value);
            root.SizeSpans.emplace_back(keyStart, at);
        } else if (key == "height") {
            root.Height = std::move(value);
            root.SizeSpans.emplace_back(keyStart, at);
        } else if (key == "viewBox") {
            root.ViewBox = std::move(value);
        } else if (key == "preserveAspectRatio") {
            root.PreserveAspectRatio = true;
        }
    }
}

/// An SVG length in pixels (96 per inch); nothing for relative units (%, em, ex) or bad text.
std::optional<double> ParseLength(const std::string& text) {
    std::size_t used = 0;
    double value = 0.0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        // stod throws both when the text has no number and when the number does not fit a double.
        return std::nullopt;
    }
    std::string unit = text.substr(used);
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) {
        unit.pop_back();
    }
    double scale = 0.0;
    if (unit.empty() || unit == "px") {
        scale = 1.0;
    } else if (unit == "in") {
        scale = 96.0;
    } else if (unit == "cm") {
        scale = 96.0 / 2.54;
    } else if (unit == "mm") {
        scale = 96.0 / 25.4;
    } else if (unit == "pt") {
        scale = 96.0 / 72.0;
    } else if (unit == "pc") {
        scale = 16.0;
    } else {
        return std::nullopt;
    }
    const double pixels = value * scale;
    // stod also accepts infinity and NaN spellings, and scaling can overflow, so the result is
    // tested after the multiplication. Zero and negative lengths count as not given.
    if (!std::isfinite(pixels) || pixels <= 0.0) {
        return std::nullopt;
    }
    return pixels;
}

// Takes the third and fourth of four numbers separated by spaces or commas: "0,0,24 12" gives 24
// by 12. The outputs may be written even when the answer is false, so use them only after true.
bool ParseViewBox(const std::string& text, double& width, double& height) {
    std::string spaced = text;
    for (char& c : spaced) {
        if (c == ',') {
            c = ' ';
        }
    }
    double values[4];
    std::size_t at = 0;
    for (double& value : values) {
        std::size_t used = 0;
        try {
            // Each call skips leading space and resumes where the previous number ended. With
            // fewer than four numbers the remaining text has none, and stod throws.
            value = std::stod(spaced.substr(at), &used);
        } catch (const std::exception&) {
            return false;
        }
        at += used;
    }
    width = values[2];
    height = values[3];
    return std::isfinite(width) && std::isfinite(height) && width > 0.0 && height > 0.0;
}

int ToPixels(const std::string& file, double value, const char* what) {
    // Renderers size the texture by rounding the length up.
    const double rounded = std::ceil(value - 1e-6);
    if (rounded < 1.0) {
        Fail(file, std::string("the SVG ") + what + " is out of range");
    }
    if (rounded > Limits::MaxPictureSide) {
        // The value is capped at 1e15 for the message, because converting a huge or infinite
        // double to long long is undefined.
        Fail(file, std::string("the SVG ") + what + " is " + std::to_string(static_cast<long long>(std::min(rounded, 1e15))) +
                       " pixels, more than the " + std::to_string(Limits::MaxPictureSide) + " a picture may have");
    }
    return static_cast<int>(rounded);
}

// Two usable lengths on the root decide the size. If either is absent or in a unit ParseLength
// refuses, such as a percentage, a valid viewBox is required to fill the gap.
void ReadSvgSize(const std::string& file, std::string_view text, int& width, int& height) {
    const SvgRoot root = ReadSvgRoot(text);
    if (!root.Found) {
        Fail(file, "not a PNG or SVG picture");
    }
    const std::optional<double> givenWidth = root.Width ? ParseLength(*root.Width) : std::nullopt;
    const std::optional<double> givenHeight = root.Height ? ParseLength(*root.Height) : std::nullopt;
    double w = givenWidth.value_or(0.0);
    double h = givenHeight.value_or(0.0);
    if (!givenWidth || !givenHeight) {
        double boxWidth = 0.0;
        double boxHeight = 0.0;
        if (!root.ViewBox || !ParseViewBox(*root.ViewBox, boxWidth, boxHeight)) {
            Fail(file, "the SVG root element has no usable width and height, nor a viewBox");
        }
        // One given length keeps the box's aspect ratio.
        if (givenWidth) {
            // For a width of 100 and a box of 200 by 50, the height becomes 100 * 50 / 200 = 25.
            h = w * boxHeight / boxWidth;
        } else if (givenHeight) {
            w = h * boxWidth / boxHeight;
        } else {
            w = boxWidth;
            h = boxHeight;
        }
    }
    width = ToPixels(file, w, "width");
    height = ToPixels(file, h, "height");
}

/// The bytes at the end of the file, so a picture cut short is found without decoding it.
std::string ReadTail(std::ifstream& in, std::uintmax_t size, std::size_t count) {
    // Taking the smaller value keeps size - length from wrapping below zero when the file is
    // shorter than the tail asked for.
    const std::size_t length = static_cast<std::size_t>(std::min<std::uintmax_t>(size, count));
    std::string tail(length, '\0');
    // A short header read leaves the end-of-file and fail flags set, and with them the seek and
    // read would do nothing.
    in.clear();
    in.seekg(static_cast<std::streamoff>(size - length));
    in.read(tail.data(), static_cast<std::streamsize>(length));
    // Trimmed to the bytes really read, so the completeness checks do not see padding as file
    // content.
    tail.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return tail;
}

/// A PNG ends with its IEND chunk: zero length, the type, and the type's fixed CRC.
bool PngIsWhole(std::string_view tail) {
    // The length 12 is given explicitly because the text starts with zero bytes; without it the
    // view would be empty and match everything.
    static constexpr std::string_view End("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    return tail.size() >= End.size() && tail.substr(tail.size() - End.size()) == End;
}

/// An SVG ends with the root's closing tag (</svg> or </prefix:svg>), or the root closes itself.
bool SvgIsWhole(std::string_view tail) {
    std::size_t end = tail.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(tail[end - 1]))) {
        --end;
    }
    // Trailing comments are allowed after the root.
    while (end >= 3 && tail.substr(end - 3, 3) == "-->") {
        // Steps back over one comment per pass. A comment whose opening lies before the tail
        // cannot be matched, and the file then counts as cut short.
        const std::size_t open = tail.rfind("<!--", end - 3);
        if (open == std::string_view::npos) {
            return false;
        }
        end = open;
        while (end > 0 && std::isspace(static_cast<unsigned char>(tail[end - 1]))) {
            --end;
        }
    }
    if (end == 0 || tail[end - 1] != '>') {
        return false;
    }
    // Well-formed XML has no bare '<' inside an attribute value, so the nearest one before the
    // final '>' opens the last tag.
    const std::size_t open = tail.rfind('<', end - 1);
    if (open == std::string_view::npos) {
        return false;
    }
    std::string_view tag = tail.substr(open, end - open);
    if (tag.size() >= 2 && tag.substr(tag.size() - 2) == "/>") {
        return tag.find("svg") != std::string_view::npos;
    }
    if (tag.substr(0, 2) != "</") {
        return false;
    }
    // Drops the leading "</" and the final '>': for </svg> that is 3 characters from offset 2,
    // leaving svg.
    tag = tag.substr(2, tag.size() - 3);
    while (!tag.empty() && std::isspace(static_cast<unsigned char>(tag.back()))) {
        tag.remove_suffix(1);
    }
    if (const std::size_t colon = tag.find(':'); colon != std::string_view::npos) {
        tag = tag.substr(colon + 1);
    }
    return tag == "svg";
}

}  // namespace

// Returns a copy of the SVG whose root has the given size and stretches its box to fill it, both
// axes scaled independently. The answer is nothing when the size is not positive, the root tag is
// not a fully read svg element, or the stretch would change how the picture lays itself out.
std::optional<std::string> Sprite::SvgForSize(std::string_view svg, int width, int height) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const SvgRoot root = ReadSvgRoot(svg);
    // A root with its own preserveAspectRatio is left alone: it has chosen its fit, and adding a
    // second attribute of that name would make the XML malformed.
    if (!root.Found || !root.Complete || root.PreserveAspectRatio) {
        return std::nullopt;
    }
    // Its own size, where the root gives one.
    double ownWidth = 0.0;
    double ownHeight = 0.0;
    if (const auto length = root.Width ? ParseLength(*root.Width) : std::nullopt) {
        ownWidth = *length;
    }
    if (const auto length = root.Height ? ParseLength(*root.Height) : std::nullopt) {
        ownHeight = *length;
    }
    double boxWidth = 0.0;
    double boxHeight = 0.0;
    const bool hasBox = root.ViewBox && ParseViewBox(*root.ViewBox, boxWidth, boxHeight);
    std::string box;
    if (!hasBox) {
        // Without a viewBox the picture's user units are its pixels: the box is its own size.
        if (ownWidth <= 0.0 || ownHeight <= 0.0) {
            return std::nullopt;
        }
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, " viewBox=\"0 0 %.9g %.9g\"", ownWidth, ownHeight);
        box = buffer;
    } else if (ownWidth > 0.0 && ownHeight > 0.0 &&
               std::fabs(ownWidth * boxHeight - ownHeight * boxWidth) > 1e-6 * ownWidth * boxHeight) {
        return std::nullopt;  // its own size letterboxes the box
    }
    std::string out;
    out.reserve(svg.size() + 96);
    out.append(svg.substr(0, root.NameEnd));
    // The new attributes go straight after the element name, each with its own leading space. For
    // 30 by 30, a root with width="10" height="20" and no viewBox gets both sizes as 30,
    // viewBox="0 0 10 20" and preserveAspectRatio="none".
    out += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"" + box +
           " preserveAspectRatio=\"none\"";
    std::size_t at = root.NameEnd;
    // Copies the text between the old width and height attributes and skips the attributes
    // themselves, since keeping them would repeat the new ones.
    for (const auto& [start, end] : root.SizeSpans) {
        out.append(svg.substr(at, start - at));
        at = end;
    }
    out.append(svg.substr(at));
    return out;
}

std::shared_ptr<Sprite> Sprite::FromFile(const std::string& file) {
    std::error_code error;
    // The error_code overloads report trouble through error instead of throwing a filesystem
    // exception, so failures leave here as ContentError.
    if (!std::filesystem::is_regular_file(file, error)) {
        Fail(file, "the file does not exist");
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        Fail(file, "the file cannot be read: " + error.message());
    }
    // Tested before the file is opened, so an oversized file costs no reading.
    if (size > Limits::MaxPictureFileBytes) {
        Fail(file, "the file is " + std::to_string(size) + " bytes, more than the " +
                       std::to_string(Limits::MaxPictureFileBytes) + " a picture may have");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Fail(file, "the file cannot be read");
    }
    std::string head(static_cast<std::size_t>(std::min<std::uintmax_t>(size, HeaderLimit)), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (in.bad()) {
        Fail(file, "the file cannot be read");
    }
    // A read that came up short is not bad(), so the buffer is cut to what arrived before the
    // header is parsed.
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.empty()) {
        Fail(file, "the file is empty");
    }

    auto sprite = std::make_shared<Sprite>();
    sprite->file = file;
    // The header and the end are checked here, in every mode: a run without a window finds a
    // picture the window could not decode.
    if (IsPng(head)) {
        ReadPngSize(file, head, sprite->width, sprite->height);
        if (!PngIsWhole(ReadTail(in, size, 12))) {
            Fail(file, "the PNG is cut short (it does not end with its IEND chunk)");
        }
    } else {
        sprite->vector = true;
        ReadSvgSize(file, head, sprite->width, sprite->height);
        // The longer tail leaves room for white space and comments after the root's closing tag.
        if (!SvgIsWhole(ReadTail(in, size, 4096))) {
            Fail(file, "the SVG is cut short (it does not end with the closing </svg> of its root)");
        }
    }
    return sprite;
}

}  // namespace Engine
