/*
 * Serves a mesh from memory if it can, else from a file, else by building it. A miss runs the
 * geometry builder first, because the digest of its output decides whether the file may be used; a
 * file saves the mesh build, not the making of the geometry. Reader and writer share one byte
 * layout, and the magic, format, inputs digest, size and content digest must all match before the
 * mesh is loaded. A file that fails any of this leaves its reason in fileProblem_, and the mesh is
 * built.
 */
#include "platform/nav/nav_mesh_cache.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "platform/core/sha256.h"

namespace tg {
namespace {

// A mesh file: magic, format, digest of the inputs, the saved mesh's size and digest, the mesh.
// A new format (or a change to what NavMesh::Save writes) bumps kFormat: older files then read as
// stale and are rebuilt.
constexpr char kMagic[8] = {'T', 'G', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kFormat = 1;
constexpr size_t kDigestSize = 32;
// 8 + 4 + 32 + 8 + 32 = 84 bytes. The fields are appended without padding, so they start at 0, 8,
// 12, 44 and 52, and the mesh at 84.
constexpr size_t kHeaderSize = sizeof kMagic + sizeof(uint32_t) + kDigestSize + sizeof(uint64_t) + kDigestSize;
// Far beyond any city's mesh; a larger file is not read at all.
constexpr uintmax_t kMaxFileBytes = uintmax_t{256} << 20;

std::string DigestOf(std::string_view a, std::string_view b = {}) {
  const Sha256::Hash h = Sha256::ThreadDefault().Digest(a, b);
  return std::string(reinterpret_cast<const char*>(h.data()), h.size());
}

// Copies the objects' raw bytes, so T has to be plain data: a pointer or padding inside it could
// make equal inputs digest differently.
template <class T>
void Append(std::string& out, const T* data, size_t count) {
  out.append(reinterpret_cast<const char*>(data), sizeof(T) * count);
}

// Everything the build reads, so that a file of other geometry or settings is never taken.
std::string InputsDigest(const NavGeometry& g, const NavMeshSettings& s) {
  std::string in;
  Append(in, &kFormat, 1);
  // A setting added to NavMeshSettings belongs in these arrays too, or a file built with another
  // value of it would still match.
  const float floats[] = {s.cellSize,      s.cellHeight,    s.agentRadius,          s.agentHeight,
                          s.agentMaxClimb, s.agentMaxSlope, s.minRegionArea,        s.mergeRegionArea,
                          s.edgeMaxLength, s.edgeMaxError,  s.detailSampleDistance, s.detailSampleMaxError};
  const int32_t ints[] = {s.vertsPerPoly, s.tileSize};
  Append(in, floats, std::size(floats));
  Append(in, ints, std::size(ints));
  // The counts go before the arrays, so that the same bytes divided differently between vertices,
  // indices and surfaces give another digest.
  const uint64_t counts[] = {g.vertices.size(), g.indices.size(), g.surfaces.size()};
  Append(in, counts, std::size(counts));
  Append(in, g.vertices.data(), g.vertices.size());
  Append(in, g.indices.data(), g.indices.size());
  Append(in, g.surfaces.data(), g.surfaces.size());
  return DigestOf(in);
}

bool ReadWhole(const std::filesystem::path& path, std::string& out) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  out.resize(static_cast<size_t>(size));
  file.read(out.data(), static_cast<std::streamsize>(size));
  // Both the full count and the end of the file are required, so a file that shrank or grew after
  // its size was taken is refused.
  return file.gcount() == static_cast<std::streamsize>(size) && file.peek() == std::ifstream::traits_type::eof();
}

}  // namespace

NavMeshCache& NavMeshCache::Process() {
  static NavMeshCache cache;
  return cache;
}

std::shared_ptr<const NavMesh> NavMeshCache::GetOrBuild(const std::string& key,
                                                        const std::function<NavGeometry()>& makeGeometry,
                                                        const NavMeshSettings& settings) {
  auto it = meshes_.find(key);
  // Geometry is not compared here: while the settings match, a key keeps its first mesh even if
  // makeGeometry would now give something else.
  if (it != meshes_.end() && it->second->settings() == settings) return it->second;

  NavGeometry geometry;
  try {
    if (makeGeometry) geometry = makeGeometry();
  } catch (const std::exception&) {
    // A throwing builder gives an empty mesh now, and is asked again next time.
    ++builds_;
    // Returned without being stored, which is what makes the next call ask again; a mesh kept
    // under this key with other settings stays.
    return NavMesh::Build(NavGeometry{}, settings);
  }
  std::string inputs;
  std::shared_ptr<const NavMesh> mesh;
  // inputs stays empty without a directory or when the digest throws, and that later keeps ToFile
  // from being called.
  if (!dir_.empty()) {
    try {
      inputs = InputsDigest(geometry, settings);
      mesh = FromFile(key, inputs, settings);
    } catch (const std::exception& e) {  // out of memory reading it: build instead
      fileProblem_ = e.what();
    }
  }
  if (!mesh) {
    std::shared_ptr<const NavMesh> built = NavMesh::Build(geometry, settings);
    ++builds_;
    try {
      // An empty mesh is kept in memory but not in a file, so the next process tries the build
      // again.
      if (!inputs.empty() && !built->empty()) ToFile(key, inputs, *built);
    } catch (const std::exception& e) {
      fileProblem_ = e.what();
    }
    mesh = std::move(built);
  }
  // Replaces a mesh built with other settings; whoever still holds the old pointer keeps that mesh
  // alive.
  meshes_.insert_or_assign(key, mesh);
  return mesh;
}

void NavMeshCache::KeepFilesIn(std::filesystem::path dir) { dir_ = std::move(dir); }

std::filesystem::path NavMeshCache::FileFor(const std::string& key) const {
  std::string name = "navmesh-";
  // The key a/b gives navmesh-a_b.bin, and so does a_b. Such keys overwrite each other's file, but
  // the inputs digest stops one from loading the other's mesh unless geometry and settings agree.
  for (const char c : key) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    name += plain ? c : '_';
  }
  return dir_ / (name + ".bin");
}

std::shared_ptr<const NavMesh> NavMeshCache::FromFile(const std::string& key, const std::string& inputs,
                                                      const NavMeshSettings& settings) {
  fileProblem_.clear();
  std::string bytes;
  if (!ReadWhole(FileFor(key), bytes)) {
    fileProblem_ = "no readable file";
    return nullptr;
  }
  std::string_view in(bytes);
  uint32_t format = 0;
  uint64_t size = 0;
  // A shorter file leaves both values at 0 and is refused just below, before anything is read past
  // its end.
  if (in.size() >= kHeaderSize) {
    std::memcpy(&format, in.data() + sizeof kMagic, sizeof format);
    std::memcpy(&size, in.data() + sizeof kMagic + sizeof format + kDigestSize, sizeof size);
  }
  if (in.size() < kHeaderSize || std::memcmp(in.data(), kMagic, sizeof kMagic) != 0 || format != kFormat) {
    fileProblem_ = "not a mesh file of this format";
    return nullptr;
  }
  if (in.substr(sizeof kMagic + sizeof format, kDigestSize) != inputs) {
    fileProblem_ = "saved from other geometry or settings";
    return nullptr;
  }
  const std::string_view digest = in.substr(kHeaderSize - kDigestSize, kDigestSize);
  const std::string_view saved = in.substr(kHeaderSize);
  // The size is compared first, so a file cut short is refused without hashing it.
  if (size != saved.size() || DigestOf(saved) != digest) {
    fileProblem_ = "damaged or cut short";
    return nullptr;
  }
  std::string error;
  std::shared_ptr<const NavMesh> mesh = NavMesh::Load(saved, settings, error);
  if (!mesh) {
    fileProblem_ = error;
    return nullptr;
  }
  ++loads_;
  return mesh;
}

void NavMeshCache::ToFile(const std::string& key, const std::string& inputs, const NavMesh& mesh) {
  const std::string saved = mesh.Save();
  if (saved.empty()) return;  // this backend keeps meshes in memory only
  std::string out;
  out.append(kMagic, sizeof kMagic);
  Append(out, &kFormat, 1);
  out += inputs;
  const uint64_t size = saved.size();
  Append(out, &size, 1);
  out += DigestOf(saved);
  out += saved;

  // Written aside and renamed over: a reader (another process starting) sees the old file or the
  // new one, never half of one.
  const std::filesystem::path path = FileFor(key);
  std::filesystem::path temp = path;
  // The process id keeps two processes saving the same key out of each other's temporary file, and
  // staying in the same directory keeps the rename within one file system.
  temp += ".tmp" + std::to_string(::getpid());
  std::error_code ec;
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Closing flushes the buffer, so a full disk shows in the stream's state before the rename; a
    // failed open is caught by the same test.
    file.close();
    if (!file) ec = std::make_error_code(std::errc::io_error);
  }
  if (!ec) std::filesystem::rename(temp, path, ec);
  if (ec) {
    fileProblem_ = "cannot write " + path.string() + ": " + ec.message();
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
  }
}

int NavMeshCache::builds() const { return builds_; }

int NavMeshCache::loads() const { return loads_; }

const std::string& NavMeshCache::fileProblem() const { return fileProblem_; }

size_t NavMeshCache::size() const { return meshes_.size(); }

// Files and counters stay, so the next request for a key may load its file again.
void NavMeshCache::Clear() { meshes_.clear(); }

}  // namespace tg
