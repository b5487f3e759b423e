/*
 * Loads assets through loaders registered by type and caches them by type and path. load() tries
 * the cache, finds the loader, checks where a relative path leads and only then runs the loader,
 * while put() writes to the same cache directly. Loaders are shared by the whole program; root and
 * cache belong to one Assets object. Failures are not cached, so a later call tries again.
 */
#include "platform/engine/Asset.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace cb {

namespace {
std::unordered_map<std::type_index, Assets::Loader>& loaders() {
    // A function's static, so loaders can be added while other files' statics are still being set
    // up.
    static std::unordered_map<std::type_index, Assets::Loader> l;
    return l;
}
}  // namespace

void Assets::addLoader(std::type_index type, Loader loader) {
    loaders()[type] = std::move(loader);
}

bool Assets::hasLoader(std::type_index type) {
    return loaders().count(type) != 0;
}

std::string Assets::file(const std::string& path) const {
    if (root_.empty() || (!path.empty() && path[0] == '/')) return path;
    return root_ + "/" + path;
}

bool readWholeFile(const std::string& file, std::string* contents) {
    std::ifstream f(file, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    // An empty file sets the fail state on s, not on f, so it still succeeds with empty contents.
    if (f.bad()) return false;
    *contents = std::move(s).str();
    return true;
}

bool insideFolder(const std::string& file, const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
    if (ec) return false;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    // Compares whole path parts, not text: "/data2/x" against "/data" gives "../data2/x" and is
    // refused, though the strings share a beginning. The folder itself gives "." and counts as
    // inside.
    const std::filesystem::path rel = real.lexically_relative(base);
    return !rel.empty() && *rel.begin() != "..";
}

bool Assets::readText(const std::string& path, std::string* text, std::string* error) const {
    if (readWholeFile(file(path), text)) return true;
    if (error) *error = "cannot open " + file(path);
    return false;
}

namespace {
std::string cacheKey(std::type_index type, const std::string& path) {
    // The type must be in the key: the typed load() casts without a check, so one path asked for
    // as two kinds needs two entries.
    return std::string(type.name()) + "|" + path;
}
}  // namespace

std::shared_ptr<Asset> Assets::load(std::type_index type, const std::string& path, std::string* error) {
    const std::string key = cacheKey(type, path);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto loader = loaders().find(type);
    if (loader == loaders().end()) {
        if (error) *error = "no loader for this kind of asset";
        return nullptr;
    }
    // Paths are checked as text when they are read; a link inside the folder could still lead out.
    if (!root_.empty() && !path.empty() && path[0] != '/' && !insideFolder(file(path), root_)) {
        if (error) *error = "a link leads it outside the asset folder";
        return nullptr;
    }
    std::string why;
    // The loader may call load() on this same object and so change cache_, which is why the result
    // is stored through a new lookup and not a kept iterator.
    std::shared_ptr<Asset> asset = loader->second(*this, path, &why);
    if (!asset) {
        if (error) *error = why.empty() ? "cannot load" : why;
        return nullptr;
    }
    asset->path = path;
    cache_[key] = asset;
    return asset;
}

void Assets::put(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset) {
    // The asset must not be null. An entry already under this key is replaced, while those who
    // hold the old asset keep it.
    asset->path = path;
    cache_[cacheKey(type, path)] = std::move(asset);
}

}  // namespace cb
