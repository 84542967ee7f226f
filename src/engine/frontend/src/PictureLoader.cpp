/*
 * Turns a sprite's picture file into an SDL texture. Load reads the file whole, then sends a PNG,
 * or an SVG that cannot be resized, straight through Decode and FromSurface. An SVG with a target
 * size goes to Make, which asks the cache for its pixels and rasterizes only on a miss, writing
 * the result back. Surfaces are handed from helper to helper, and the one that receives a surface
 * frees it or passes it on. The scratch buffer is shared by successive loads until ReleaseScratch.
 */
#include "PictureLoader.h"

#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/content/Limits.h"
#include "engine/content/Sprite.h"

namespace Engine {
namespace {

/// The whole file, or false with `error` set.
bool ReadWhole(const std::string& file, std::string& bytes, std::string& error) {
    // The checks below run on the open descriptor, not the path, so the file that is measured is
    // the one that is read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > Limits::MaxPictureFileBytes) {
        ::close(fd);
        error = "not a regular file of at most " + std::to_string(Limits::MaxPictureFileBytes) + " bytes";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    // One read may return fewer bytes than asked, so the loop goes on from `done`. A signal only
    // repeats the call; an error or an early end, as when the file shrank after fstat, leaves
    // `done` short and fails below.
    while (done < bytes.size()) {
        const ssize_t count = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    ::close(fd);
    if (done != bytes.size()) {
        error = "the file cannot be read whole";
        return false;
    }
    return true;
}

/// A surface from memory of the given type ("SVG", "PNG"), or null with `error` set.
SDL_Surface* Decode(const std::string& bytes, const char* type, std::string& error) {
    // SDL reads `bytes` in place without a copy, so the string must outlive the decoding. The 1
    // passed below makes SDL_image close the source on success and failure alike.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = source ? IMG_LoadTyped_RW(source, 1, type) : nullptr;
    if (!surface) {
        error = IMG_GetError();
    }
    return surface;
}

// The texture format of cached pictures: what both renderers draw from without converting.
constexpr Uint32 TextureFormat = SDL_PIXELFORMAT_ARGB8888;

/// The surface in the texture format with rows of exactly width * 4 bytes (what the cache holds).
SDL_Surface* InTextureFormat(SDL_Surface* surface) {
    // Takes over the surface: the caller may use only the returned pointer. A picture 5 pixels
    // wide must have a pitch of 20; padded rows would break the single memcpy in Make.
    if (surface->format->format == TextureFormat && surface->pitch == surface->w * 4) {
        return surface;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, TextureFormat, 0);
    SDL_FreeSurface(surface);
    if (converted && converted->pitch != converted->w * 4) {
        SDL_FreeSurface(converted);
        return nullptr;
    }
    return converted;
}

// Frees the surface whatever happens. A null one passes through, leaving the message Decode set,
// so the two calls can be nested.
SDL_Texture* FromSurface(SDL_Renderer* renderer, SDL_Surface* surface, std::string& error) {
    if (!surface) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (!texture) {
        error = SDL_GetError();
    }
    return texture;
}

}  // namespace

PictureLoader::PictureLoader() : PictureLoader(PictureCache::DefaultFolder()) {}

PictureLoader::PictureLoader(std::filesystem::path folder) : cache(std::move(folder), Version()) {}

std::string PictureLoader::Version() {
    const SDL_version* image = IMG_Linked_Version();
    return std::string("merge-board ") + MB_VERSION + ", SDL2_image " + std::to_string(image->major) + "." +
           std::to_string(image->minor) + "." + std::to_string(image->patch);
}

// Swapping with an empty vector really frees the memory; clear() would keep the capacity.
void PictureLoader::ReleaseScratch() { std::vector<std::uint8_t>().swap(scratch); }

SDL_Texture* PictureLoader::Load(SDL_Renderer* renderer, const Sprite& sprite, int width, int height,
                                 std::string& error) {
    std::string bytes;
    if (!ReadWhole(sprite.File(), bytes, error)) {
        return nullptr;
    }
    if (!sprite.IsVector()) {
        return FromSurface(renderer, Decode(bytes, "PNG", error), error);
    }
    // Both sides must be positive before a resized SVG text is tried; otherwise `sized` stays
    // empty and the plain path is taken.
    const std::optional<std::string> sized =
        width > 0 && height > 0 ? Sprite::SvgForSize(bytes, width, height) : std::nullopt;
    if (!sized) {
        // Drawn at its own size and stretched, as any picture is.
        return FromSurface(renderer, Decode(bytes, "SVG", error), error);
    }
    // The key is built from the file's own bytes and the wanted size, while the rasterizer is
    // given the rewritten text.
    return Make(renderer, PictureCache::KeyFor(sprite.File(), bytes.data(), bytes.size(), width, height), *sized,
                error);
}

SDL_Texture* PictureLoader::Make(SDL_Renderer* renderer, const PictureCache::Key& key,
                                 const std::string& svg, std::string& error) {
    // At 100 x 50 a row takes 400 bytes and the picture 20000, computed in size_t so the product
    // is not done in int.
    const std::size_t rowBytes = static_cast<std::size_t>(key.Width) * 4;
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(key.Height);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // The software renderer hands out a streaming texture's own memory: the picture is read
    // straight into it. Others keep a copy of a streaming texture, so they get a static one,
    // filled from memory kept for the loads of one frame.
    const bool direct = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_Texture* texture = SDL_CreateTexture(renderer, TextureFormat,
                                             direct ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                             key.Width, key.Height);
    if (!texture) {
        error = SDL_GetError();
        return nullptr;
    }
    std::uint8_t* pixels = nullptr;
    if (direct) {
        void* locked = nullptr;
        int pitch = 0;
        // cache.Read and the memcpy below know nothing of a pitch, so locked memory serves only
        // when its rows are packed. With any other pitch the texture is unlocked and filled
        // through scratch instead.
        if (SDL_LockTexture(texture, nullptr, &locked, &pitch) == 0 && static_cast<std::size_t>(pitch) == rowBytes) {
            pixels = static_cast<std::uint8_t*>(locked);
        } else if (locked) {
            SDL_UnlockTexture(texture);
        }
    }
    const bool locked = pixels != nullptr;
    if (!pixels) {
        // Grows but never shrinks here, so a small picture after a large one reuses the buffer.
        scratch.resize(std::max(scratch.size(), bytes));
        pixels = scratch.data();
    }
    if (!cache.Read(key, pixels)) {
        SDL_Surface* raster = Decode(svg, "SVG", error);
        if (raster && (raster->w != key.Width || raster->h != key.Height)) {
            // The rasterizer chose another size: draw what it made, but keep no entry of it.
            if (locked) {
                SDL_UnlockTexture(texture);
            }
            SDL_DestroyTexture(texture);
            return FromSurface(renderer, raster, error);
        }
        raster = raster ? InTextureFormat(raster) : nullptr;
        if (!raster) {
            // An empty message means decoding succeeded and the conversion failed, so SDL's own
            // error is taken.
            if (error.empty()) {
                error = SDL_GetError();
            }
            if (locked) {
                SDL_UnlockTexture(texture);
            }
            SDL_DestroyTexture(texture);
            return nullptr;
        }
        std::memcpy(pixels, raster->pixels, bytes);
        SDL_FreeSurface(raster);
        // Must come before the unlock: `pixels` may point into the texture, and that memory is
        // invalid afterwards.
        cache.Write(key, pixels);
    }
    if (locked) {
        SDL_UnlockTexture(texture);
    } else if (SDL_UpdateTexture(texture, nullptr, pixels, static_cast<int>(rowBytes)) != 0) {
        error = SDL_GetError();
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

}  // namespace Engine
