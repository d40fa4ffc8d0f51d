// Pictures the operator's site serves: coach photos and vehicle photos under "/images/".
// They are drawn here as small PNGs (a coloured field with a lighter band and a dark base
// line, distinct per picture) so that pages showing them have something real to decode.

#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "standin/StandinServer.h"

namespace qy::standin {

namespace {

struct Picture {
    int width = 0, height = 0;
    uint8_t r = 0, g = 0, b = 0;
};

void put32(std::string& out, uint32_t v) {
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An RGB PNG: fill colour, a band half as dark again in the middle third, a dark bottom row.
std::string drawPng(const Picture& p) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(p.height) * (1 + size_t(p.width) * 3));
    for (int y = 0; y < p.height; ++y) {
        raw.push_back(0);  // no filter
        bool band = y >= p.height / 3 && y < 2 * p.height / 3;
        bool base = y == p.height - 1;
        for (int x = 0; x < p.width; ++x) {
            uint8_t c[3] = {p.r, p.g, p.b};
            for (auto& v : c) {
                if (base) v = 32;
                else if (band) v = uint8_t(v + (255 - v) / 2);
            }
            raw.insert(raw.end(), c, c + 3);
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), uLong(raw.size())) != Z_OK) return {};
    packed.resize(packedSize);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, uint32_t(p.width));
    put32(header, uint32_t(p.height));
    header += char(8);  // bits per sample
    header += char(2);  // RGB
    header += std::string(3, '\0');
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

const std::map<std::string, Picture>& pictures() {
    static const std::map<std::string, Picture> all = {
        {"coach1.png", {90, 120, 52, 120, 200}},  {"coach2.png", {90, 120, 200, 96, 52}},
        {"coach3.png", {90, 120, 70, 160, 90}},   {"car1.png", {160, 100, 220, 60, 60}},
        {"car2.png", {160, 100, 60, 60, 220}},    {"car3.png", {160, 100, 240, 200, 40}},
        {"bus1.png", {160, 100, 40, 170, 170}},
    };
    return all;
}

}  // namespace

Reply pictureReply(const std::string& name) {
    auto it = pictures().find(name);
    if (it == pictures().end()) return Reply::text("no such picture", 404);
    // drawn on demand: a handful of small pictures, cheap to make again
    Reply reply;
    reply.contentType = "image/png";
    reply.body = drawPng(it->second);
    return reply;
}

void installImages(StandinServer& server) {
    server.addPagePrefix("/images/", [](const Request& r) {
        return pictureReply(r.path.substr(std::string("/images/").size()));
    });
    // a reply that claims to be a picture but is not one
    server.addPage("/images-broken/not-a-picture.png", "this is not a picture");
}

}  // namespace qy::standin
