/*
 * Reads the channel count, sample rate and length of a sound from WAV or Ogg Vorbis bytes, without
 * decoding samples into the clip. fromFile() loads the file and passes its bytes to fromBytes(),
 * which picks a parser by the leading bytes. The parsers fill in a clip made beforehand and report
 * failure through an optional error string, and a failed parse gives the caller null. make()
 * builds a clip from a name and a length alone.
 */
#include "platform/audio/AudioClip.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/engine/Asset.h"
#include "platform/engine/AssetUid.h"

namespace cb {

// The uid is taken at construction, so clips from files and from make() both get one.
AudioClip::AudioClip() : uid(newAssetUid()) {}

namespace {
// Built byte by byte, so neither host byte order nor alignment matters: 44 AC 00 00 in hex gives
// 44100. Each byte is widened before the shift so that the top one cannot run into a sign bit.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Walks the chunks until it meets the sample data. The format chunk has to come first, because the
// walk stops at the data.
bool parseWav(const std::vector<std::uint8_t>& b, AudioClip& clip, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = std::string("WAV: ") + why;
        return false;
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return fail("not a RIFF/WAVE file");
    }
    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0, blockAlign = 0, dataBytes = 0;
    bool haveFormat = false, haveData = false;
    std::size_t at = 12;
    // Needs a full chunk header of 8 bytes, which also keeps the subtraction for left from
    // wrapping.
    while (at + 8 <= b.size()) {
        const std::uint32_t size = le32(&b[at + 4]);
        const std::uint8_t* body = &b[at + 8];
        const std::size_t left = b.size() - at - 8;
        if (std::memcmp(&b[at], "fmt ", 4) == 0) {
            // Both the declared size and the bytes really present must cover the 16 read below.
            if (size < 16 || left < 16) return fail("format chunk too short");
            format = le16(body);
            channels = le16(body + 2);
            rate = le32(body + 4);
            blockAlign = le16(body + 12);
            bits = le16(body + 14);
            // The extensible form keeps the real format code at the start of its sub-format field,
            // 24 bytes into the chunk.
            if (format == 0xFFFE && size >= 40 && left >= 40) format = le16(body + 24);  // extensible
            haveFormat = true;
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            // A writer that never came back to fill in the size leaves it 0 or too big: use what is there.
            dataBytes = (size == 0 || size > left) ? static_cast<std::uint32_t>(left) : size;
            haveData = true;
            break;
        }
        // Stops before stepping by a size that reaches past the end. If a chunk is still lacking,
        // the checks below name it.
        if (size > left) break;
        // Chunks are padded to an even size: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat) return fail("no format chunk");
    if (!haveData) return fail("no data chunk");
    if (format != 1 && format != 3) return fail("only PCM and float samples are supported");
    // Rate and blockAlign are divisors below, so zero must not get past this point.
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000 || blockAlign == 0 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return fail("format values out of range");
    }
    clip.channels = channels;
    clip.frequency = static_cast<int>(rate);
    // The integer division drops a partial last frame: 176402 bytes at 4 per frame are 44100
    // frames, or 1 second at 44100 Hz.
    clip.length = static_cast<float>(dataBytes / blockAlign) / static_cast<float>(rate);
    return true;
}

// The bytes of a file in memory, read by libvorbisfile (the decoder that plays the sound too).
struct MemoryStream {
    // Held by reference, so the bytes must outlive the stream.
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;

    // Follows fread: it returns whole items, fewer near the end. With 10 bytes left, a request for
    // 5 items of 4 copies 8 bytes and returns 2.
    static std::size_t read(void* out, std::size_t size, std::size_t count, void* self) {
        auto& s = *static_cast<MemoryStream*>(self);
        if (size == 0) return 0;
        const std::size_t n = std::min(count, (s.bytes.size() - s.at) / size);
        std::memcpy(out, s.bytes.data() + s.at, n * size);
        s.at += n * size;
        return n;
    }
    static int seek(void* self, ogg_int64_t offset, int whence) {
        auto& s = *static_cast<MemoryStream*>(self);
        const ogg_int64_t base = whence == SEEK_SET   ? 0
                                 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s.at)
                                                      : static_cast<ogg_int64_t>(s.bytes.size());
        // Compares against the room on each side instead of adding first, so a huge offset cannot
        // overflow. In 100 bytes at position 40, SEEK_CUR takes -40 to 60; landing exactly on the
        // end is allowed.
        if (offset < -base || offset > static_cast<ogg_int64_t>(s.bytes.size()) - base) return -1;
        s.at = static_cast<std::size_t>(base + offset);
        return 0;
    }
    static long tell(void* self) { return static_cast<long>(static_cast<MemoryStream*>(self)->at); }
};

bool parseOgg(const std::vector<std::uint8_t>& b, AudioClip& clip, std::string* error) {
    MemoryStream stream{b};
    // No close callback, because the bytes belong to the caller.
    const ov_callbacks callbacks{&MemoryStream::read, &MemoryStream::seek, nullptr, &MemoryStream::tell};
    OggVorbis_File vf;
    const int rc = ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks);
    if (rc != 0) {
        if (error) *error = "Ogg Vorbis: cannot read the stream (error " + std::to_string(rc) + ")";
        return false;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    const double length = ov_time_total(&vf, -1);
    if (info) {
        clip.channels = info->channels;
        clip.frequency = static_cast<int>(std::min<long>(info->rate, std::numeric_limits<int>::max()));
    }
    // A total time that cannot be found comes back negative and becomes 0 without failing the
    // clip.
    clip.length = length > 0 ? static_cast<float>(length) : 0;
    // info points into data owned by vf, so its values are copied out before this call; afterwards
    // the pointer is only tested for null.
    ov_clear(&vf);
    if (!info || clip.frequency <= 0 || clip.channels <= 0) {
        if (error) *error = "Ogg Vorbis: bad stream header";
        return false;
    }
    return true;
}

// Cuts at the last dot, so "sfx/door.open.ogg" gives "door.open", whereas animation clips cut at
// the first.
std::string stem(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromBytes(const std::vector<std::uint8_t>& bytes, std::string* error) {
    auto clip = std::make_shared<AudioClip>();
    // The content decides, not the file extension. Anything without the Ogg mark goes to the WAV
    // parser, so unknown formats get its error message.
    const bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
    if (!(ogg ? parseOgg(bytes, *clip, error) : parseWav(bytes, *clip, error))) return nullptr;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromFile(const std::string& file, std::string* error) {
    std::string contents;
    if (!readWholeFile(file, &contents)) {
        if (error) *error = "cannot open " + file;
        return nullptr;
    }
    std::string why;
    // The reason is collected locally so that the file name can be put in front of it.
    auto clip = fromBytes(std::vector<std::uint8_t>(contents.begin(), contents.end()), &why);
    if (!clip) {
        if (error) *error = file + ": " + why;
        return nullptr;
    }
    clip->file = file;
    clip->name = stem(file);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::make(std::string name, float length) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    // Copies from clip->name because name has just been moved from.
    clip->path = clip->name;
    clip->length = length;
    clip->channels = 1;
    clip->frequency = 44100;
    return clip;
}

std::shared_ptr<Asset> loadAudioClipAsset(Assets& assets, const std::string& path, std::string* error) {
    return AudioClip::fromFile(assets.file(path), error);
}

}  // namespace cb
