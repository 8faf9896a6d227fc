// Builds the navigation mesh with Recast from box sources and answers straight-path queries with Detour.
#include "engine/navigation/navigation.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace engine {

// find_path hands path_, a vector of 32-bit integers, to Detour as an array of dtPolyRef; a Detour
// built with 64-bit references would write past its end.
static_assert(sizeof(dtPolyRef) == sizeof(std::uint32_t), "paths are kept as 32-bit polygon references");

namespace {

// Set on walkable polygons by build and required by the query filter, so a polygon whose flags are
// 0 is passed over by searches.
constexpr unsigned short kWalkFlag = 1;

/// The eight corners of a source's box in world space.
std::array<platform::Vec3, 8> box_corners(const platform::NavMeshSource& source) {
  // A source without a BoxCollider counts as a unit cube centred on its own origin.
  platform::Vec3 center{}, size{1, 1, 1};
  if (auto* box = source.game_object().get_component<platform::BoxCollider>()) {
    center = box->center;
    size = box->size;
  }
  std::array<platform::Vec3, 8> out;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the side on each axis: i = 5 (binary 101) gives +x, -y, +z.
    platform::Vec3 local{center.x + size.x * ((i & 1) ? 0.5f : -0.5f), center.y + size.y * ((i & 2) ? 0.5f : -0.5f),
                         center.z + size.z * ((i & 4) ? 0.5f : -0.5f)};
    out[static_cast<std::size_t>(i)] = source.transform().transform_point(local);
  }
  return out;
}

// Two triangles per face of the corner numbering above (bit 0 x, bit 1 y, bit 2 z).
constexpr int kBoxTriangles[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                      {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};

// Owns Recast's intermediate results, so an early return from build frees whatever was allocated
// so far; the free functions accept null for the steps not reached. The context is made with
// logging and timers off.
struct Rc {
  rcContext ctx{false};
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~Rc() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Cached meshes: a header, then Detour's data as built. The version changes with the build's steps or
// the file layout, so an older mesh is built again rather than loaded.
constexpr char kNavCacheMagic[8] = {'A', 'M', 'B', 'N', 'A', 'V', '0', '1'};
// Hashed into the key, so raising it also changes the file names, and files under the old names
// are no longer opened.
constexpr std::uint64_t kNavCacheVersion = 1;
// Far beyond any level's mesh; a larger file is not read.
constexpr std::uint32_t kNavCacheMaxBytes = 64u << 20;

// Written and read as raw bytes, 32 in all (8 + 8 + 8 + 4 + 4). The checksum covers only the mesh
// data after the header, and size is the length of that data.
struct NavCacheHeader {
  char magic[8];
  std::uint64_t key;
  std::uint64_t checksum;
  std::uint32_t polygons;
  std::uint32_t size;
};

// FNV-1a: the cache key of the geometry and settings, and the check of a cached file's bytes.
struct NavHash {
  std::uint64_t h = 1469598103934665603ull;
  void add(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  template <class T>
  void add_all(const std::vector<T>& v) {
    // The length goes in before the elements, so moving a value from the end of one vector to the
    // start of the next changes the hash.
    const std::uint64_t n = v.size();
    add(&n, sizeof n);
    add(v.data(), v.size() * sizeof(T));
  }
};

std::string nav_cache_name(std::uint64_t key) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = "navmesh-";
  // Highest digit first and always 16 digits: key 0x2a gives navmesh-000000000000002a.bin.
  for (int i = 15; i >= 0; --i) name += kHex[(key >> (i * 4)) & 0xf];
  return name + ".bin";
}

bool nav_read_all(int fd, void* out, std::size_t n) {
  auto* p = static_cast<char*>(out);
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    // A read may return fewer bytes than asked, hence the loop. End of file before n bytes counts
    // as failure, just as an error does.
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool nav_write_all(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put <= 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

// The filter and both work buffers are made once here, so queries reuse them. straight_ holds
// three floats for each corner.
Navigation::Navigation(NavBuildSettings settings) : settings_(settings), filter_(std::make_unique<dtQueryFilter>()) {
  filter_->setIncludeFlags(kWalkFlag);
  filter_->setExcludeFlags(0);
  path_.resize(kMaxPathPolys);
  straight_.resize(platform::NavMeshAgent::kMaxCorners * 3);
}

Navigation::~Navigation() { clear(); }

// The memo goes too, as its polygon reference belongs to the mesh being freed. The query is freed
// before the mesh it points to, and a null query_ is what tells on_mesh and find_path that there
// is no mesh.
void Navigation::clear() {
  goal_memo_.valid = false;
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
  query_ = nullptr;
  mesh_ = nullptr;
  polygons_ = 0;
}

// The order of sources_ decides the order of the vertices and so the cache key: the same boxes
// enabled in another order are cached as another mesh.
void Navigation::add_source(platform::NavMeshSource* source) {
  sources_.push_back(source);
  dirty_ = true;
}

void Navigation::remove_source(platform::NavMeshSource* source) {
  // An unknown source returns early and leaves the current mesh valid, so removing twice costs no
  // rebuild.
  auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it == sources_.end()) return;
  sources_.erase(it);
  dirty_ = true;
}

void Navigation::ensure_built() {
  if (!dirty_) return;
  // Cleared before the build, so an empty scene or a failed build is not tried again on every
  // query. The revision rises even then, which makes agents drop paths found on the old mesh.
  dirty_ = false;
  build();
  ++revision_;
}

void Navigation::build() {
  clear();
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  bool any_walkable = false;
  for (platform::NavMeshSource* s : sources_) {
    const auto corners = box_corners(*s);
    // Index of this box's first vertex: with eight per box, the third source starts at 16.
    const int base = static_cast<int>(verts.size() / 3);
    platform::Vec3 mid{};
    // The mean of the eight corners (0.125 is 1/8) is the box's centre, the reference for telling
    // outward from inward below.
    for (const auto& c : corners) mid = mid + c * 0.125f;
    for (const auto& c : corners) verts.insert(verts.end(), {c.x, c.y, c.z});
    for (const auto& t : kBoxTriangles) {
      // Wound so the normal points out of the box, whatever the transform's handedness.
      const platform::Vec3 a = corners[static_cast<std::size_t>(t[0])], b = corners[static_cast<std::size_t>(t[1])],
                           c = corners[static_cast<std::size_t>(t[2])];
      const platform::Vec3 n = platform::cross(b - a, c - a);
      // The normal points outward when it agrees with the direction from the box's centre to the
      // triangle's. For an unrotated unit box, triangle {2, 3, 7} on the top gives n = (0, -1, 0)
      // and a dot product of -0.5, so the last two corners are swapped and the normal turns to +y.
      const bool outward = platform::dot(n, (a + b + c) * (1.0f / 3) - mid) >= 0;
      tris.insert(tris.end(), {base + t[0], outward ? base + t[1] : base + t[2], outward ? base + t[2] : base + t[1]});
      const platform::Vec3 un = platform::normalized(outward ? n : n * -1.0f);
      // The y of a unit normal is the cosine of the slope. At 40 degrees the limit is about 0.766:
      // a 30 degree ramp (0.866) is walkable, a 45 degree one (0.707) is not, nor are the sides of
      // an upright box (0).
      const bool walk = s->walkable && un.y > std::cos(settings_.max_slope_deg * 3.14159265f / 180.0f);
      // Triangles that cannot be walked on stay in the mesh input with the null area, so walls and
      // unwalkable boxes still block the space they fill.
      areas.push_back(walk ? RC_WALKABLE_AREA : RC_NULL_AREA);
      any_walkable = any_walkable || walk;
    }
  }
  // clear() has already run, so returning here leaves no query, and lookups answer false or 0.
  if (!any_walkable) {
    platform::log("Navigation: no walkable geometry in the scene, routes are off");
    return;
  }

  rcConfig cfg{};
  // The mesh depends only on the triangles, their areas and the settings: the key hashes all of them.
  NavHash key;
  key.add(&kNavCacheVersion, sizeof kNavCacheVersion);
  const int detour_version = DT_NAVMESH_VERSION;
  key.add(&detour_version, sizeof detour_version);
  // All settings are hashed, search_extents included, although those only affect queries; changing
  // them also leads to a new cache file.
  key.add(&settings_, sizeof settings_);
  key.add_all(verts);
  key.add_all(tris);
  key.add_all(areas);
  // A cache hit has already installed mesh and query through adopt. builds_ is left alone, as it
  // counts only real builds.
  if (load_cached(key.h)) return;
  ++builds_;

  cfg.cs = settings_.cell_size;
  cfg.ch = settings_.cell_height;
  cfg.walkableSlopeAngle = settings_.max_slope_deg;
  // Recast wants these in cells. Height and radius round up and climb rounds down, so rounding
  // never lets the agent through a tighter gap or up a higher step. By default: height 2.5 / 0.2 =
  // 12.5 gives 13, climb 0.9 / 0.2 = 4.5 gives 4, radius 1.0 / 0.5 gives 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(settings_.agent_height / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(settings_.agent_climb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(settings_.agent_radius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(24.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region areas are in cells: with 0.5 cells, 64 of them cover 16 square units and 400 cover 100.
  // Isolated regions below the first are dropped, and regions below the second are merged into a
  // neighbour where possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // Six is also the most vertices Detour accepts in a polygon.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  const int nverts = static_cast<int>(verts.size() / 3), ntris = static_cast<int>(tris.size() / 3);
  rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
  // Rasterizing clips to these bounds, so they are widened vertically, above by the agent's height
  // too, to leave headroom over the highest surface.
  cfg.bmin[1] -= 1.0f;
  cfg.bmax[1] += settings_.agent_height + 1.0f;
  // Width and height count cells along x and z: 100 units at 0.5 make 200 cells.
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  Rc rc;
  auto fail = [](const char* step) {
    platform::log(std::string("Navigation: building the navigation mesh failed at ") + step);
  };
  rc.hf = rcAllocHeightfield();
  // From here each step consumes the result of an earlier one, so the order is fixed and the first
  // failure ends the build. fail returns nothing; it only logs the step.
  if (!rc.hf || !rcCreateHeightfield(&rc.ctx, *rc.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("the height field");
  if (!rcRasterizeTriangles(&rc.ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *rc.hf, cfg.walkableClimb))
    return fail("rasterizing");
  // Makes low obstacles within climbing height, such as kerbs, walkable. It runs before the
  // headroom filter, which then removes spans without room for the agent, including those just
  // added.
  rcFilterLowHangingWalkableObstacles(&rc.ctx, cfg.walkableClimb, *rc.hf);
  rcFilterWalkableLowHeightSpans(&rc.ctx, cfg.walkableHeight, *rc.hf);
  rc.chf = rcAllocCompactHeightfield();
  if (!rc.chf || !rcBuildCompactHeightfield(&rc.ctx, cfg.walkableHeight, cfg.walkableClimb, *rc.hf, *rc.chf))
    return fail("the compact height field");
  // Pulls the walkable area back from its borders by the agent's radius, so a path for the agent's
  // centre point leaves room for its body. This must precede the regions, which are cut from what
  // remains.
  if (!rcErodeWalkableArea(&rc.ctx, cfg.walkableRadius, *rc.chf)) return fail("eroding");
  // rcBuildRegions reads this field to grow its regions.
  if (!rcBuildDistanceField(&rc.ctx, *rc.chf)) return fail("the distance field");
  if (!rcBuildRegions(&rc.ctx, *rc.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
  rc.cset = rcAllocContourSet();
  if (!rc.cset || !rcBuildContours(&rc.ctx, *rc.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *rc.cset))
    return fail("contours");
  rc.pmesh = rcAllocPolyMesh();
  if (!rc.pmesh || !rcBuildPolyMesh(&rc.ctx, *rc.cset, cfg.maxVertsPerPoly, *rc.pmesh)) return fail("polygons");
  rc.dmesh = rcAllocPolyMeshDetail();
  if (!rc.dmesh ||
      !rcBuildPolyMeshDetail(&rc.ctx, *rc.pmesh, *rc.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *rc.dmesh))
    return fail("the detail mesh");
  // The steps can succeed and still leave nothing, for example when every surface is narrower than
  // the agent after eroding.
  if (rc.pmesh->npolys == 0) {
    platform::log("Navigation: no walkable geometry in the scene, routes are off");
    return;
  }
  // Recast leaves the flags at zero, and without this loop the query filter would reject the whole
  // mesh.
  for (int i = 0; i < rc.pmesh->npolys; ++i)
    rc.pmesh->flags[i] = rc.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  // These pointers borrow from rc. dtCreateNavMeshData copies what it needs into one block, so rc
  // may free its meshes on return.
  dtNavMeshCreateParams params{};
  params.verts = rc.pmesh->verts;
  params.vertCount = rc.pmesh->nverts;
  params.polys = rc.pmesh->polys;
  params.polyAreas = rc.pmesh->areas;
  params.polyFlags = rc.pmesh->flags;
  params.polyCount = rc.pmesh->npolys;
  params.nvp = rc.pmesh->nvp;
  params.detailMeshes = rc.dmesh->meshes;
  params.detailVerts = rc.dmesh->verts;
  params.detailVertsCount = rc.dmesh->nverts;
  params.detailTris = rc.dmesh->tris;
  params.detailTriCount = rc.dmesh->ntris;
  // In world units here, unlike the cell counts in cfg.
  params.walkableHeight = settings_.agent_height;
  params.walkableRadius = settings_.agent_radius;
  params.walkableClimb = settings_.agent_climb;
  rcVcopy(params.bmin, rc.pmesh->bmin);
  rcVcopy(params.bmax, rc.pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // The bounding volume tree lets nearest-polygon searches skip most of the mesh.
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return fail("the Detour data");
  // Saved before Detour links the polygons in place: the file holds the data exactly as built.
  save_cached(key.h, data, size, rc.pmesh->npolys);
  if (const char* step = adopt(data, size, rc.pmesh->npolys)) return fail(step);
}

// Takes Detour data (freed with the mesh, or here on failure) as the current mesh; the step that
// failed, or nullptr.
const char* Navigation::adopt(unsigned char* data, int size, int polygons) {
  mesh_ = dtAllocNavMesh();
  if (!mesh_ || dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA))) {
    if (!mesh_) dtFree(data);
    clear();
    return "the Detour mesh";
  }
  query_ = dtAllocNavMeshQuery();
  // Initialized after the mesh because the query keeps a pointer to it. If this fails, clear()
  // frees the mesh and, with it, the data.
  if (!query_ || dtStatusFailed(query_->init(mesh_, kQueryNodes))) {
    clear();
    return "the Detour query";
  }
  polygons_ = polygons;
  return nullptr;
}

// False for whatever reason just means build() carries on and makes the mesh itself.
bool Navigation::load_cached(std::uint64_t key) {
  if (cache_folder_.empty()) return false;
  const std::filesystem::path file = cache_folder_ / nav_cache_name(key);
  // O_NONBLOCK keeps the open from hanging should the name belong to a pipe; the S_ISREG test
  // below then refuses it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  NavCacheHeader header{};
  struct stat status {};
  // The order matters: the fields are looked at only after a full header was read, and the size is
  // limited before it is used to allocate. The file's length must match exactly, so 1000 bytes of
  // data need a file of 1032.
  bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && nav_read_all(fd, &header, sizeof header) &&
            std::memcmp(header.magic, kNavCacheMagic, sizeof header.magic) == 0 && header.key == key &&
            header.size > 0 && header.size <= kNavCacheMaxBytes && header.polygons > 0 &&
            static_cast<std::uint64_t>(status.st_size) == sizeof header + header.size;
  unsigned char* data = nullptr;
  if (ok) {
    // Allocated with Detour's own allocator because the mesh later releases the block with dtFree.
    data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(header.size), DT_ALLOC_PERM));
    ok = data != nullptr && nav_read_all(fd, data, header.size);
  }
  ::close(fd);
  if (ok) {
    // A damaged file is built again (and written over), never handed to Detour.
    NavHash check;
    check.add(data, header.size);
    ok = check.h == header.checksum;
  }
  if (!ok) {
    dtFree(data);
    return false;
  }
  return adopt(data, static_cast<int>(header.size), static_cast<int>(header.polygons)) == nullptr;
}

// Written whole under a temporary name and renamed, so a reader never sees half a file.
void Navigation::save_cached(std::uint64_t key, const unsigned char* data, int size, int polygons) const {
  if (cache_folder_.empty() || data == nullptr || size <= 0 || polygons <= 0) return;
  NavCacheHeader header{};
  std::memcpy(header.magic, kNavCacheMagic, sizeof header.magic);
  header.key = key;
  NavHash check;
  check.add(data, static_cast<std::size_t>(size));
  header.checksum = check.h;
  header.polygons = static_cast<std::uint32_t>(polygons);
  header.size = static_cast<std::uint32_t>(size);
  const std::filesystem::path file = cache_folder_ / nav_cache_name(key);
  // The process id keeps two running games from writing the same temporary file, and staying in
  // the same folder keeps the rename within one file system.
  const std::filesystem::path part = file.string() + "." + std::to_string(::getpid()) + ".part";
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;  // no cache: the next run builds again
  const bool written =
      nav_write_all(fd, &header, sizeof header) && nav_write_all(fd, data, static_cast<std::size_t>(size));
  // Closing can report a write error that came late, so the file takes its final name only when
  // this succeeded too.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(part.c_str(), file.c_str()) != 0) ::unlink(part.c_str());
}

bool Navigation::on_mesh(platform::Vec3 p) {
  // Comes before the query_ test, since before the first build query_ is null even in a scene that
  // has sources.
  ensure_built();
  if (!query_) return false;
  const float pos[3] = {p.x, p.y, p.z};
  std::uint32_t ref = 0;
  float nearest[3];
  return nearest_to_goal(pos, ref, nearest);
}

// The polygon nearest a goal and the point on it; false when none lies within the search extents.
// The same point on the same mesh always finds the same polygon, so the last answer is kept.
bool Navigation::nearest_to_goal(const float point[3], std::uint32_t& ref, float nearest[3]) {
  GoalMemo& m = goal_memo_;
  // Compared byte by byte: 0.0 and -0.0 count as different points, which costs only another
  // search. A goal with no polygon nearby is remembered as well, so asking again is just as cheap.
  if (!m.valid || std::memcmp(m.point, point, sizeof m.point) != 0) {
    const float ext[3] = {settings_.search_extents.x, settings_.search_extents.y, settings_.search_extents.z};
    dtPolyRef found = 0;
    float at[3] = {};
    // Success with a zero reference means nothing was found within the extents.
    m.found = dtStatusSucceed(query_->findNearestPoly(point, ext, filter_.get(), &found, at)) && found != 0;
    m.ref = found;
    std::memcpy(m.nearest, at, sizeof m.nearest);
    std::memcpy(m.point, point, sizeof m.point);
    m.valid = true;
  }
  ref = m.ref;
  std::memcpy(nearest, m.nearest, sizeof m.nearest);
  return m.found;
}

std::size_t Navigation::find_path(platform::Vec3 start, platform::Vec3 end, std::span<platform::Vec3> out) {
  ensure_built();
  if (!query_ || out.empty()) return 0;
  const float ext[3] = {settings_.search_extents.x, settings_.search_extents.y, settings_.search_extents.z};
  const float s[3] = {start.x, start.y, start.z}, e[3] = {end.x, end.y, end.z};
  dtPolyRef sref = 0, eref = 0;
  float sp[3], ep[3];
  // The start is searched every time rather than through the memo: agents move, and their
  // positions would keep pushing the goal out of its single slot.
  if (dtStatusFailed(query_->findNearestPoly(s, ext, filter_.get(), &sref, sp)) || sref == 0) return 0;
  if (!nearest_to_goal(e, eref, ep)) return 0;
  auto* path = reinterpret_cast<dtPolyRef*>(path_.data());
  int npath = 0;
  // Fills path_ with the chain of polygons from start to goal. A chain longer than kMaxPathPolys
  // is cut there and then treated as a partial path below.
  if (dtStatusFailed(query_->findPath(sref, eref, sp, ep, filter_.get(), path, &npath, kMaxPathPolys)) || npath == 0)
    return 0;
  // A partial path (goal on a piece of mesh not joined to ours) ends at the closest point reached.
  if (path[npath - 1] != eref) query_->closestPointOnPoly(path[npath - 1], ep, ep, nullptr);
  // Limited by both the caller's span and straight_: a span of 8 gets at most 8 corners, the first
  // ones of a longer path.
  const int max_corners = static_cast<int>(std::min(out.size(), straight_.size() / 3));
  int count = 0;
  // Pulls the chain tight into corner points, the first being the start moved onto the mesh. The
  // null arguments decline the flags and polygon of each corner.
  if (dtStatusFailed(query_->findStraightPath(sp, ep, path, npath, straight_.data(), nullptr, nullptr, &count,
                                              max_corners)))
    return 0;
  for (int i = 0; i < count; ++i)
    out[static_cast<std::size_t>(i)] = {straight_[static_cast<std::size_t>(i) * 3],
                                        straight_[static_cast<std::size_t>(i) * 3 + 1],
                                        straight_[static_cast<std::size_t>(i) * 3 + 2]};
  return static_cast<std::size_t>(count);
}

// Needs a current engine; callers that may outlive it check Engine::has_current() first.
Navigation& navigation() { return Engine::current().navigation(); }

}  // namespace engine
