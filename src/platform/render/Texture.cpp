#include "platform/render/Texture.h"

#include <stb_image.h>
#include <zlib.h>

#include <cctype>
#include <cstring>
#include <limits>

#include "platform/engine/Asset.h"
#include "platform/engine/AssetUid.h"
#include "platform/engine/Log.h"

namespace cb {

namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// stb_image inflates a PNG's pixel data as far as its stream runs, and past damage: a few hundred bytes
// could make it ask for gigabytes. The stream is inflated here first (zlib, which stops at damage) and
// counted against what the header's size can hold: damaged, cut short, or more than that refuses the
// image. Other formats are left to the decoder.
bool pngDataFits(const std::string& bytes, std::string* why) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 8 || std::memcmp(p, kSignature, 8) != 0) return true;
    z_stream z{};
    // Raw deflate: the two-byte zlib header is read below; the checksum at the end, which the
    // decoder does not check either, is left unread.
    if (inflateInit2(&z, -15) != Z_OK) return true;
    std::uint64_t bound = 0, out = 0;
    unsigned char header[2];
    int headerRead = 0;
    unsigned char sink[16384];
    std::string fault;
    bool ended = false;
    // Every chunk to the end is checked against the file: the decoder sizes its buffer from a chunk's
    // length before it reads the chunk.
    for (std::size_t at = 8; fault.empty();) {
        if (at + 12 > size) {
            if (!ended) fault = "its pixel data is cut short";
            break;
        }
        const std::uint32_t length = bigEndian32(p + at);
        if (length > size - at - 12) {
            fault = "a chunk runs past the end of the file";
            break;
        }
        const unsigned char* type = p + at + 4;
        const unsigned char* data = p + at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            const std::uint64_t w = bigEndian32(data), h = bigEndian32(data + 4);
            const int depth = data[8], colour = data[9];
            const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
            const std::uint64_t row = (w * static_cast<std::uint64_t>(depth * channels) + 7) / 8;
            // Each row has its filter byte; an interlaced image's seven passes add at most two bytes
            // to each of their rows.
            bound = (row + 1) * h + (data[12] ? 14 * (h + 8) : 0) + 64;
        } else if (std::memcmp(type, "IDAT", 4) == 0 && !ended) {
            std::uint32_t skip = 0;
            while (headerRead < 2 && skip < length) header[headerRead++] = data[skip++];
            if (headerRead == 2 && (header[0] & 0x0f) != 8) fault = "its pixel data is not deflated";
            if (headerRead == 2 && (header[1] & 0x20)) fault = "its pixel data needs a dictionary";
            z.next_in = const_cast<unsigned char*>(data + skip);
            z.avail_in = length - skip;
            while (z.avail_in > 0 && fault.empty() && !ended) {
                z.next_out = sink;
                z.avail_out = sizeof sink;
                const int rc = inflate(&z, Z_NO_FLUSH);
                out += sizeof sink - z.avail_out;
                if (out > bound)
                    fault = "its pixel data inflates to more than its " + std::to_string(bound) +
                            " bytes can hold";
                else if (rc == Z_STREAM_END)
                    ended = true;
                else if (rc != Z_OK)
                    fault = "its pixel data is damaged";
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            if (!ended) fault = "its pixel data is cut short";
            break;
        }
        at += 12 + std::size_t{length};
    }
    inflateEnd(&z);
    if (!fault.empty() && why) *why = fault;
    return fault.empty();
}

// A binary PNM (P5, P6) whose pixels the file does not hold whole: the decoder reads past its end.
bool pnmDataFits(const std::string& bytes, std::string* why) {
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) return true;
    std::size_t at = 2;
    std::uint64_t values[3] = {};
    for (std::uint64_t& v : values) {
        while (at < bytes.size() &&
               (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') ++at;
            } else {
                ++at;
            }
        }
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])) && v < (1u << 30))
            v = v * 10 + static_cast<std::uint64_t>(bytes[at++] - '0');
    }
    ++at;  // the one space after the largest value
    const std::uint64_t channels = bytes[1] == '6' ? 3 : 1, depth = values[2] > 255 ? 2 : 1;
    const std::uint64_t need = values[0] * values[1] * channels * depth;
    if (at <= bytes.size() && bytes.size() - at >= need) return true;
    if (why) *why = "its pixel data is cut short";
    return false;
}

}  // namespace

Texture::Texture() : uid(newAssetUid()) {}

const std::vector<std::uint8_t>& Texture::pixels() const {
    if (!decoded_ && !file_.empty()) {
        decoded_ = true;
        int w = 0, h = 0, channels = 0;
        std::string bytes, why;
        unsigned char* data = nullptr;
        if (!readWholeFile(file_, &bytes)) {
            why = " (it cannot be read)";
        } else if (!pngDataFits(bytes, &why) || !pnmDataFits(bytes, &why)) {
            why = " (" + why + ")";
        } else if (bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                         static_cast<int>(bytes.size()), &w, &h, &channels, 4);
        }
        if (!data || w != width || h != height) {
            Log::error("texture " + path + ": cannot decode " + file_ + why);
        } else {
            pixels_.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        }
        stbi_image_free(data);
    }
    return pixels_;
}

void Texture::setPixels(int w, int h, std::vector<std::uint8_t> rgba) {
    width = w;
    height = h;
    pixels_ = std::move(rgba);
    pixels_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    decoded_ = true;
    file_.clear();
    ++version;
}

std::shared_ptr<Texture> Texture::fromPixels(int w, int h, std::vector<std::uint8_t> rgba) {
    auto t = std::make_shared<Texture>();
    t->setPixels(w, h, std::move(rgba));
    return t;
}

std::shared_ptr<Texture> Texture::open(const std::string& file, std::string* error) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(file.c_str(), &w, &h, &channels)) {
        if (error) *error = "not a readable image: " + file;
        return nullptr;
    }
    if (w <= 0 || h <= 0) {
        if (error) *error = "image size out of range: " + file;
        return nullptr;
    }
    if (w > kMaxSide || h > kMaxSide || static_cast<long long>(w) * h > kMaxPixels) {
        if (error) {
            *error = "image " + std::to_string(w) + "x" + std::to_string(h) + " is larger than " +
                     std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide) + " pixels: " + file;
        }
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->file_ = file;
    return t;
}

std::shared_ptr<Sprite> Sprite::of(std::shared_ptr<Texture> texture) {
    auto s = std::make_shared<Sprite>();
    if (texture) {
        s->width = static_cast<float>(texture->width);
        s->height = static_cast<float>(texture->height);
    }
    s->texture = std::move(texture);
    return s;
}

std::shared_ptr<Asset> loadTextureAsset(Assets& assets, const std::string& path, std::string* error) {
    return Texture::open(assets.file(path), error);
}

std::shared_ptr<Asset> loadSpriteAsset(Assets& assets, const std::string& path, std::string* error) {
    auto texture = assets.load<Texture>(path, error);
    if (!texture) return nullptr;
    return Sprite::of(texture);
}

}  // namespace cb
