// The navigation of the web build: Recast, Detour and DetourCrowd from the npm package
// @recast-navigation/wasm, a module of its own that the page (or the test runner under Node) loads
// first and hands over as globalThis.TagalongRecast. (No destructuring: emscripten's minifier
// of this era breaks it.) The C++ side (nav_mesh_web.cpp,
// nav_crowd_web.cpp) calls these functions with whole arrays: one build, one query, and one crowd
// step a frame for every agent at once.
mergeInto(LibraryManager.library, {
  // The library writes this object out as source text, where a Map would come out as {}: the maps
  // are made when the program starts.
  $TgNav__postset: 'TgNav.meshes = new Map(); TgNav.crowds = new Map();',
  $TgNav: {
    meshes: null,
    crowds: null,
    next: 1,
    error: '',
    R: function () {
      const R = globalThis.TagalongRecast;
      if (!R) throw new Error('the navigation module (@recast-navigation/wasm) is not loaded');
      return R;
    },
    floats: function (R, data) {
      const a = new R.FloatArray();
      a.resize(data.length);
      R.HEAPF32.set(data, a.getDataPointer() >> 2);
      return a;
    },
    ints: function (R, data) {
      const a = new R.IntArray();
      a.resize(data.length);
      R.HEAP32.set(data, a.getDataPointer() >> 2);
      return a;
    },
    bytes: function (R, data) {
      const a = new R.UnsignedCharArray();
      a.resize(data.length);
      R.HEAPU8.set(data, a.getDataPointer());
      return a;
    },
    // The nearest polygon point to p in real distance, among the polygons in the box [lo, hi];
    // probe is the point measured from.
    nearest: function (m, center, extents, probe) {
      const R = m.R;
      const polys = m.polyBuffer, count = new R.IntRef();
      if (m.query.queryPolygons(center, extents, m.filter, polys, count, 512) & 0x80000000) return null;
      let best = null, bestD2 = Infinity;
      const n = count.value, closest = new R.Vec3(), over = new R.BoolRef();
      for (let i = 0; i < n; ++i) {
        const ref = polys.get(i);
        if (m.query.closestPointOnPoly(ref, probe, closest, over) & 0x80000000) continue;
        const dx = closest.x - probe[0], dy = closest.y - probe[1], dz = closest.z - probe[2];
        const d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < bestD2) { bestD2 = d2; best = { ref: ref, p: [closest.x, closest.y, closest.z] }; }
      }
      R.destroy(closest); R.destroy(over); R.destroy(count);
      return best;
    },
    // The polygon and point of the mesh nearest to p within the box, or null.
    snap: function (c, p, extents) {
      // Asked for most agents every frame: the out values are made once per crowd, not per call.
      const s = c.scratch;
      c.query.findNearestPoly(p, extents, c.filter, s.ref, s.pt, s.over);
      return s.ref.value ? { ref: s.ref.value, p: [s.pt.x, s.pt.y, s.pt.z] } : null;
    },
    // Where a walk from `from` toward `to` along the mesh ends (kept off its borders), at the height
    // of the polygon it ends in.
    slide: function (c, from, to) {
      const R = c.R, start = TgNav.snap(c, from, [0.5, 2, 0.5]);
      if (!start) return from;
      const moved = new R.Vec3(), visited = new R.UnsignedIntArray(), h = new R.FloatRef();
      visited.resize(16);
      let pos = from;
      if (!(c.query.moveAlongSurface(start.ref, from, to, c.filter, moved, visited, 16) & 0x80000000)) {
        pos = [moved.x, moved.y, moved.z];
        const end = visited.size > 0 ? visited.get(visited.size - 1) : start.ref;
        if (!(c.query.getPolyHeight(end, pos, h) & 0x80000000)) pos[1] = h.value;
      }
      visited.free(); R.destroy(moved); R.destroy(h);
      return pos;
    },
    // Distance along the way still to walk: through the corners the crowd steers by, then along
    // the rest of the way to the corridor's end, as the native crowd reads it. The rest is searched
    // only when the last corner or the destination has moved.
    remaining: function (c, slot, ag, pos) {
      const n = ag.get_ncorners();
      if (n === 0) return 0;  // within a centimetre of the end
      let d = 0, px = pos[0], py = pos[1], pz = pos[2];
      for (let k = 0; k < n; ++k) {
        const cx = ag.get_cornerVerts(k * 3), cy = ag.get_cornerVerts(k * 3 + 1), cz = ag.get_cornerVerts(k * 3 + 2);
        d += Math.hypot(cx - px, cy - py, cz - pz);
        px = cx; py = cy; pz = cz;
      }
      if (ag.get_cornerFlags(n - 1) & 2 /* DT_STRAIGHTPATH_END */) return d;
      const target = [ag.get_targetPos(0), ag.get_targetPos(1), ag.get_targetPos(2)];
      const t = slot.tail;
      if (t && t.from[0] === px && t.from[1] === py && t.from[2] === pz) {
        const moved = Math.hypot(t.target[0] - target[0], t.target[1] - target[1], t.target[2] - target[2]);
        if (moved === 0) return d + t.length;
        if (moved < 1) {
          // The end moved a little: only the last leg changes.
          const b = t.beforeTarget;
          t.length += Math.hypot(target[0] - b[0], target[1] - b[1], target[2] - b[2]) -
                      Math.hypot(t.target[0] - b[0], t.target[1] - b[1], t.target[2] - b[2]);
          t.target = target;
          return d + t.length;
        }
      }
      slot.tail = { from: [px, py, pz], target: target, beforeTarget: [px, py, pz], length: Math.hypot(target[0] - px, target[1] - py, target[2] - pz) };
      const start = TgNav.snap(c, [px, py, pz], [0.5, 2, 0.5]);
      if (!start) return d + slot.tail.length;
      const R = c.R, polys = new R.UnsignedIntArray();
      polys.resize(1024);
      if (!(c.query.findPath(start.ref, ag.get_targetRef(), start.p, target, c.filter, polys, 1024) & 0x80000000) && polys.size > 0) {
        const corners = new R.FloatArray(), flags = new R.UnsignedCharArray(), refs = new R.UnsignedIntArray(), count = new R.IntRef();
        corners.resize(256 * 3); flags.resize(256); refs.resize(256);
        if (!(c.query.findStraightPath(start.p, target, polys, corners, flags, refs, count, 256, 0) & 0x80000000) && count.value >= 2) {
          const m = count.value, at = (k) => [corners.get(k * 3), corners.get(k * 3 + 1), corners.get(k * 3 + 2)];
          let length = 0, prev = at(0);
          for (let k = 1; k < m; ++k) { const q = at(k); length += Math.hypot(q[0] - prev[0], q[1] - prev[1], q[2] - prev[2]); prev = q; }
          slot.tail.length = length;
          slot.tail.beforeTarget = at(m - 2);
          slot.tail.target = at(m - 1);
        }
        corners.free(); flags.free(); refs.free(); R.destroy(count);
      }
      polys.free();
      return d + slot.tail.length;
    },
    buildTile: function (R, job, tx, tz) {
      const c = job.c, tileWidth = c.tileSize * c.cs, border = c.borderSize * c.cs;
      const bmin = [job.bmin[0] + tx * tileWidth - border, job.bmin[1] - c.floorDrop * c.ch, job.bmin[2] + tz * tileWidth - border];
      const bmax = [bmin[0] + tileWidth + 2 * border, job.bmax[1], bmin[2] + tileWidth + 2 * border];
      const tris = [], areas = [], obstacles = [];
      for (let i = 0; i < job.count; ++i) {
        if (job.plan[i * 4 + 2] < bmin[0] || job.plan[i * 4] > bmax[0] || job.plan[i * 4 + 3] < bmin[2] || job.plan[i * 4 + 1] > bmax[2]) continue;
        tris.push(job.tris[i * 3], job.tris[i * 3 + 1], job.tris[i * 3 + 2]);
        areas.push(job.areas[i]);
        if (job.obstacle[i]) obstacles.push(i);
      }
      if (areas.indexOf(63) < 0) return { data: null };
      const rc = job.recast, ctx = job.ctx;
      const size = c.tileSize + 2 * c.borderSize;
      const freeAll = [];
      const fail = (why) => { freeAll.forEach((f) => f()); return { error: 'recast: ' + why }; };
      const hf = rc.allocHeightfield();
      freeAll.push(() => rc.freeHeightfield(hf));
      if (!rc.createHeightfield(ctx, hf, size, size, bmin, bmax, c.cs, c.ch)) return fail('out of memory');
      const triArray = TgNav.ints(R, tris), areaArray = TgNav.bytes(R, areas);
      freeAll.push(() => { triArray.free(); areaArray.free(); });
      if (!rc.rasterizeTriangles(ctx, job.verts, job.nverts, triArray, areaArray, areas.length, hf, c.walkableClimb)) return fail('could not rasterize');
      rc.filterLowHangingWalkableObstacles(ctx, c.walkableClimb, hf);
      rc.filterLedgeSpans(ctx, c.walkableHeight, c.walkableClimb, hf);
      rc.filterWalkableLowHeightSpans(ctx, c.walkableHeight, hf);
      const chf = rc.allocCompactHeightfield();
      freeAll.push(() => rc.freeCompactHeightfield(chf));
      if (!rc.buildCompactHeightfield(ctx, c.walkableHeight, c.walkableClimb, hf, chf)) return fail('out of memory');
      // Nothing walks beneath an obstacle; cut before eroding, so agents keep their radius from the cut too.
      for (const i of obstacles) {
        const v = [], idx = [job.tris[i * 3], job.tris[i * 3 + 1], job.tris[i * 3 + 2]];
        let top = -Infinity;
        for (const k of idx) { v.push(job.vert[k * 3], job.vert[k * 3 + 1], job.vert[k * 3 + 2]); top = Math.max(top, job.vert[k * 3 + 1]); }
        const va = TgNav.floats(R, v);
        rc.markConvexPolyArea(ctx, va, 3, bmin[1], top, 0, chf);
        va.free();
      }
      if (!rc.erodeWalkableArea(ctx, c.walkableRadius, chf)) return fail('out of memory');
      if (!rc.buildDistanceField(ctx, chf)) return fail('out of memory');
      if (!rc.buildRegions(ctx, chf, c.borderSize, c.minRegionArea, c.mergeRegionArea)) return fail('could not build regions');
      const cset = rc.allocContourSet();
      freeAll.push(() => rc.freeContourSet(cset));
      if (!rc.buildContours(ctx, chf, c.maxSimplificationError, c.maxEdgeLen, cset, 1)) return fail('could not build contours');
      const poly = rc.allocPolyMesh();
      freeAll.push(() => rc.freePolyMesh(poly));
      if (!rc.buildPolyMesh(ctx, cset, c.vertsPerPoly, poly)) return fail('could not build polygons');
      const detail = rc.allocPolyMeshDetail();
      freeAll.push(() => rc.freePolyMeshDetail(detail));
      if (!rc.buildPolyMeshDetail(ctx, poly, chf, c.detailSampleDist, c.detailSampleMaxError, detail)) return fail('could not build the detail mesh');
      const npolys = poly.get_npolys();
      if (npolys === 0) { freeAll.forEach((f) => f()); return { data: null }; }
      if (npolys > job.maxPolys || poly.get_nverts() >= 0xffff) { freeAll.forEach((f) => f()); return { error: 'tile has too many polygons: use smaller tiles' }; }
      // Detour takes the corners from the polygon mesh; the detail samples sit a cell higher.
      for (let i = 0; i < detail.get_nverts(); ++i) detail.set_verts(i * 3 + 1, detail.get_verts(i * 3 + 1) - c.ch);
      for (let i = 0; i < npolys; ++i) { poly.set_flags(i, 1); poly.set_areas(i, 0); }
      const p = new R.dtNavMeshCreateParams();
      const builder = new R.DetourNavMeshBuilder();
      builder.setPolyMeshCreateParams(p, poly);
      builder.setPolyMeshDetailCreateParams(p, detail);
      p.set_walkableHeight(c.agentHeight);
      p.set_walkableRadius(c.agentRadius);
      p.set_walkableClimb(c.agentMaxClimb);
      p.set_tileX(tx);
      p.set_tileY(tz);
      p.set_cs(c.cs);
      p.set_ch(c.ch);
      p.set_buildBvTree(true);
      const made = builder.createNavMeshData(p);
      freeAll.forEach((f) => f());
      if (!made.success) return { error: 'detour: tile data could not be made' };
      return { data: made.navMeshData, polygons: npolys };
    },
  },

  // Builds a mesh tile by tile. cfg: the settings as Recast's units (see nav_mesh_web.cpp). Returns a
  // mesh id, or 0 with the reason in tg_nav_error; info gets [tiles, polygons].
  tg_nav_build__deps: ['$TgNav'],
  tg_nav_build: function (vertPtr, nverts, triPtr, ntris, areaPtr, obstaclePtr, planPtr, cfgPtr, boundsPtr, gridPtr, infoPtr) {
    try {
      const R = TgNav.R();
      const F = HEAPF32, I = HEAP32;
      const cf = F.subarray(cfgPtr >> 2, (cfgPtr >> 2) + 20);
      const c = {
        cs: cf[0], ch: cf[1], walkableHeight: cf[2], walkableClimb: cf[3], walkableRadius: cf[4], maxEdgeLen: cf[5],
        maxSimplificationError: cf[6], minRegionArea: cf[7], mergeRegionArea: cf[8], vertsPerPoly: cf[9], tileSize: cf[10],
        borderSize: cf[11], detailSampleDist: cf[12], detailSampleMaxError: cf[13], agentHeight: cf[14], agentRadius: cf[15],
        agentMaxClimb: cf[16], floorDrop: cf[17],
      };
      const bounds = F.slice(boundsPtr >> 2, (boundsPtr >> 2) + 6);
      const grid = I.slice(gridPtr >> 2, (gridPtr >> 2) + 4);  // tilesX, tilesZ, maxTiles, maxPolys
      const vert = F.slice(vertPtr >> 2, (vertPtr >> 2) + nverts * 3);
      const job = {
        c: c, bmin: [bounds[0], bounds[1], bounds[2]], bmax: [bounds[3], bounds[4], bounds[5]], count: ntris,
        tris: I.slice(triPtr >> 2, (triPtr >> 2) + ntris * 3), areas: HEAPU8.slice(areaPtr, areaPtr + ntris),
        obstacle: HEAPU8.slice(obstaclePtr, obstaclePtr + ntris), plan: F.slice(planPtr >> 2, (planPtr >> 2) + ntris * 4),
        vert: vert, nverts: nverts, maxPolys: grid[3], recast: new R.Recast(), ctx: new R.rcContext(),
      };
      job.verts = TgNav.floats(R, vert);
      const params = new R.dtNavMeshParams();
      for (let k = 0; k < 3; ++k) params.set_orig(k, bounds[k]);
      params.set_tileWidth(c.tileSize * c.cs);
      params.set_tileHeight(c.tileSize * c.cs);
      params.set_maxTiles(grid[2]);
      params.set_maxPolys(grid[3]);
      const mesh = new R.NavMesh();
      let tiles = 0, polygons = 0, error = '';
      if (!mesh.initTiled(params)) error = 'detour: mesh could not be made';
      for (let tz = 0; !error && tz < grid[1]; ++tz) {
        for (let tx = 0; !error && tx < grid[0]; ++tx) {
          const tile = TgNav.buildTile(R, job, tx, tz);
          if (tile.error) { error = tile.error; break; }
          if (!tile.data) continue;
          const ref = new R.UnsignedIntRef();
          const status = mesh.addTile(tile.data, 1 /* DT_TILE_FREE_DATA */, 0, ref);
          if (status & 0x80000000) { error = 'detour: tile could not be added'; break; }
          ++tiles;
          polygons += tile.polygons;
        }
      }
      job.verts.free();
      if (!error && polygons === 0) error = 'no walkable area left after erosion';
      const query = error ? null : new R.NavMeshQuery();
      if (query && (query.init(mesh, 4096) & 0x80000000)) error = 'detour: query could not be made';
      if (error) { TgNav.error = error; mesh.destroy(); return 0; }
      const filter = new R.dtQueryFilter();
      filter.setIncludeFlags(0xffff);
      filter.setExcludeFlags(0);
      const id = TgNav.next++;
      TgNav.meshes.set(id, { R: R, mesh: mesh, query: query, filter: filter, polyBuffer: (() => { const a = new R.UnsignedIntArray(); a.resize(512); return a; })() });
      I[infoPtr >> 2] = tiles;
      I[(infoPtr >> 2) + 1] = polygons;
      return id;
    } catch (e) {
      TgNav.error = 'navigation: ' + (e && e.message ? e.message : String(e));
      return 0;
    }
  },

  tg_nav_error__deps: ['$TgNav', '$stringToNewUTF8'],
  tg_nav_error: function () {
    return stringToNewUTF8(TgNav.error);
  },

  tg_nav_free__deps: ['$TgNav'],
  tg_nav_free: function (id) {
    const m = TgNav.meshes.get(id);
    if (!m) return;
    TgNav.meshes.delete(id);
    m.polyBuffer.free();
    m.query.destroy();
    m.mesh.destroy();
  },

  // in: [centerX, Y, Z, extentX, Y, Z, probeX, Y, Z]; out: [x, y, z, ref]. False when no polygon.
  tg_nav_nearest__deps: ['$TgNav'],
  tg_nav_nearest: function (id, inPtr, outPtr) {
    const m = TgNav.meshes.get(id);
    if (!m) return 0;
    const a = HEAPF32.subarray(inPtr >> 2, (inPtr >> 2) + 9);
    const hit = TgNav.nearest(m, [a[0], a[1], a[2]], [a[3], a[4], a[5]], [a[6], a[7], a[8]]);
    if (!hit) return 0;
    HEAPF32[outPtr >> 2] = hit.p[0];
    HEAPF32[(outPtr >> 2) + 1] = hit.p[1];
    HEAPF32[(outPtr >> 2) + 2] = hit.p[2];
    HEAPU32[(outPtr >> 2) + 3] = hit.ref;
    return 1;
  },

  // The corners of the way between two located points (refs and points from tg_nav_nearest).
  tg_nav_path__deps: ['$TgNav'],
  tg_nav_path: function (id, startRef, endRef, inPtr, outPtr, maxCorners) {
    const m = TgNav.meshes.get(id);
    if (!m) return 0;
    const R = m.R, a = HEAPF32.subarray(inPtr >> 2, (inPtr >> 2) + 6);
    const from = [a[0], a[1], a[2]], to = [a[3], a[4], a[5]];
    const polys = new R.UnsignedIntArray();
    polys.resize(1024);
    let n = 0;
    if (!(m.query.findPath(startRef, endRef, from, to, m.filter, polys, 1024) & 0x80000000) && polys.size > 0) {
      const corners = new R.FloatArray(), flags = new R.UnsignedCharArray(), refs = new R.UnsignedIntArray(), count = new R.IntRef();
      corners.resize(maxCorners * 3); flags.resize(maxCorners); refs.resize(maxCorners);
      if (!(m.query.findStraightPath(from, to, polys, corners, flags, refs, count, maxCorners, 0) & 0x80000000)) {
        n = count.value;
        HEAPF32.set(R.HEAPF32.subarray(corners.getDataPointer() >> 2, (corners.getDataPointer() >> 2) + n * 3), outPtr >> 2);
      }
      corners.free(); flags.free(); refs.free(); R.destroy(count);
    }
    polys.free();
    return n;
  },

  // Walks from a located start toward to. Returns 1 with out = [x, y, z] of the stop (its height
  // that of the polygon it ended in) when a border stops it, 0 when it gets through or fails.
  tg_nav_raycast__deps: ['$TgNav'],
  tg_nav_raycast: function (id, startRef, inPtr, outPtr) {
    const m = TgNav.meshes.get(id);
    if (!m) return 0;
    const R = m.R, a = HEAPF32.subarray(inPtr >> 2, (inPtr >> 2) + 6);
    const from = [a[0], a[1], a[2]], to = [a[3], a[4], a[5]];
    const hit = new R.dtRaycastHit();
    const path = new R.UnsignedIntArray();
    path.resize(1024);
    hit.set_maxPath(1024);
    let result = 0;
    const status = m.query.raycast(startRef, from, to, m.filter, 0, hit, 0);
    const t = hit.get_t();
    if (!(status & 0x80000000) && hit.get_pathCount() > 0 && t < 3.0e38) {
      const flat = [from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t, from[2] + (to[2] - from[2]) * t];
      const stop = new R.Vec3(flat[0], flat[1], flat[2]), over = new R.BoolRef();
      if (m.query.closestPointOnPoly(hit.get_path(hit.get_pathCount() - 1), flat, stop, over) & 0x80000000) {
        stop.x = flat[0]; stop.y = flat[1]; stop.z = flat[2];
      }
      HEAPF32[outPtr >> 2] = stop.x;
      HEAPF32[(outPtr >> 2) + 1] = stop.y;
      HEAPF32[(outPtr >> 2) + 2] = stop.z;
      R.destroy(stop); R.destroy(over);
      result = 1;
    }
    path.free();
    R.destroy(hit);
    return result;
  },

  // A crowd on a mesh; avoidance: 10 floats of dtObstacleAvoidanceParams.
  tg_crowd_create__deps: ['$TgNav'],
  tg_crowd_create: function (meshId, capacity, maxRadius, avoidancePtr) {
    const m = TgNav.meshes.get(meshId);
    if (!m) return 0;
    const R = m.R, crowd = new R.dtCrowd();
    if (!crowd.init(capacity, maxRadius, m.mesh.getNavMesh())) { R.destroy(crowd); return 0; }
    const a = HEAPF32.subarray(avoidancePtr >> 2, (avoidancePtr >> 2) + 10);
    const p = new R.dtObstacleAvoidanceParams();
    p.set_velBias(a[0]); p.set_weightDesVel(a[1]); p.set_weightCurVel(a[2]); p.set_weightSide(a[3]);
    p.set_weightToi(a[4]); p.set_horizTime(a[5]); p.set_gridSize(a[6]); p.set_adaptiveDivs(a[7]);
    p.set_adaptiveRings(a[8]); p.set_adaptiveDepth(a[9]);
    crowd.setObstacleAvoidanceParams(0, p);
    const f = crowd.getEditableFilter(0);
    f.setIncludeFlags(0xffff);
    f.setExcludeFlags(0);
    const query = new R.NavMeshQuery();
    query.init(m.mesh, 4096);
    const id = TgNav.next++;
    const scratch = { ref: new R.UnsignedIntRef(), pt: new R.Vec3(), over: new R.BoolRef() };
    TgNav.crowds.set(id, { R: R, m: m, crowd: crowd, query: query, filter: crowd.getFilter(0), scratch: scratch, slots: new Map() });
    return id;
  },

  tg_crowd_free__deps: ['$TgNav'],
  tg_crowd_free: function (id) {
    const c = TgNav.crowds.get(id);
    if (!c) return;
    TgNav.crowds.delete(id);
    c.query.destroy();
    for (const k in c.scratch) c.R.destroy(c.scratch[k]);
    c.R.destroy(c.crowd);
  },

  // in: [x, y, z, radius, height, maxAcceleration, maxSpeed, collisionQueryRange,
  // pathOptimizationRange, separationWeight, updateFlags]. The agent's index, or -1.
  tg_crowd_add__deps: ['$TgNav'],
  tg_crowd_add: function (id, inPtr) {
    const c = TgNav.crowds.get(id);
    if (!c) return -1;
    const R = c.R, a = HEAPF32.subarray(inPtr >> 2, (inPtr >> 2) + 11);
    const p = new R.dtCrowdAgentParams();
    p.set_radius(a[3]); p.set_height(a[4]); p.set_maxAcceleration(a[5]); p.set_maxSpeed(a[6]);
    p.set_collisionQueryRange(a[7]); p.set_pathOptimizationRange(a[8]); p.set_separationWeight(a[9]);
    p.set_updateFlags(a[10]); p.set_obstacleAvoidanceType(0); p.set_queryFilterType(0);
    const index = c.crowd.addAgent([a[0], a[1], a[2]], p);
    if (index >= 0) c.slots.set(index, { params: p, flags: a[10], target: null, tail: null });
    else R.destroy(p);
    return index;
  },

  tg_crowd_remove__deps: ['$TgNav'],
  tg_crowd_remove: function (id, index) {
    const c = TgNav.crowds.get(id);
    if (!c || !c.slots.has(index)) return;
    c.R.destroy(c.slots.get(index).params);
    c.slots.delete(index);
    c.crowd.removeAgent(index);
  },

  // One frame of the whole crowd. in: 11 floats per agent of this step:
  //   [index, what, destination x, y, z, velocity x, y, z, speed, acceleration, height]
  // what: bit 1 a new destination, bit 2 a set velocity for this frame (zero holds it).
  // out: 8 floats per crowd index: [x, y, z, vx, vy, vz, remaining (-1: no way yet), active].
  // As the native crowd: a held or driven agent keeps its way and destination; it is neither
  // steered nor pushed, and is put where it stands (or where the velocity takes it along the mesh)
  // after the update.
  tg_crowd_step__deps: ['$TgNav'],
  tg_crowd_step: function (id, dt, inPtr, count, outPtr) {
    const c = TgNav.crowds.get(id);
    if (!c) return;
    const crowd = c.crowd, a = HEAPF32.subarray(inPtr >> 2, (inPtr >> 2) + count * 11);
    const overridden = [];
    for (let i = 0; i < count; ++i) {
      const o = i * 11, index = a[o], what = a[o + 1], slot = c.slots.get(index);
      if (!slot) continue;
      const ag = crowd.getEditableAgent(index);
      const speed = Math.max(0, a[o + 8]) || 0, acceleration = Math.max(0, a[o + 9]) || 0;
      const held = (what & 2) || !(speed > 0);
      // Held or driven: no speed of its own, no obstacle avoidance, no separation. The parameters
      // cross into the module only when they change.
      const maxSpeed = held ? 0 : speed, flags = held ? slot.flags & ~(2 | 4) : slot.flags;
      if (slot.maxSpeed !== maxSpeed || slot.acceleration !== acceleration || slot.appliedFlags !== flags) {
        const p = ag.get_params();
        p.set_maxSpeed(maxSpeed);
        p.set_maxAcceleration(acceleration);
        p.set_updateFlags(flags);
        crowd.updateAgentParameters(index, p);
        slot.maxSpeed = maxSpeed; slot.acceleration = acceleration; slot.appliedFlags = flags;
      }
      if (what & 1) {
        const dest = [a[o + 2], a[o + 3], a[o + 4]];
        const hit = TgNav.snap(c, dest, [0.5, a[o + 10], 0.5]) || TgNav.snap(c, dest, [3, 3, 3]);
        slot.target = hit;
        slot.tail = null;
        if (hit) crowd.requestMoveTarget(index, hit.ref, hit.p);
        else crowd.resetMoveTarget(index);
      }
      if (held) {
        const v = speed > 0 ? [a[o + 5], a[o + 6], a[o + 7]] : [0, 0, 0];
        for (let k = 0; k < 3; ++k) ag.set_vel(k, 0);
        overridden.push({ index: index, v: v, start: [ag.get_npos(0), ag.get_npos(1), ag.get_npos(2)] });
      }
    }
    if (dt > 0) crowd.update(dt, null);
    const overrideAt = new Map();
    for (const h of overridden) {
      const ag = crowd.getEditableAgent(h.index);
      let pos = h.start, v = [0, 0, 0];
      if ((h.v[0] !== 0 || h.v[1] !== 0 || h.v[2] !== 0) && dt > 0) {
        pos = TgNav.slide(c, h.start, [h.start[0] + h.v[0] * dt, h.start[1] + h.v[1] * dt, h.start[2] + h.v[2] * dt]);
        v = [(pos[0] - h.start[0]) / dt, (pos[1] - h.start[1]) / dt, (pos[2] - h.start[2]) / dt];
      }
      // The corridor follows at the next update, which moves it to the agent's position.
      for (let k = 0; k < 3; ++k) { ag.set_npos(k, pos[k]); ag.set_vel(k, v[k]); }
      overrideAt.set(h.index, v);
    }
    const out = HEAPF32, base = outPtr >> 2;
    c.slots.forEach(function (slot, index) {
      const ag = crowd.getAgent(index), o = base + index * 8;
      const x = ag.get_npos(0), y = ag.get_npos(1), z = ag.get_npos(2);
      const v = overrideAt.get(index) || [ag.get_vel(0), ag.get_vel(1), ag.get_vel(2)];
      out[o] = x; out[o + 1] = y; out[o + 2] = z;
      out[o + 3] = v[0]; out[o + 4] = v[1]; out[o + 5] = v[2];
      out[o + 6] = slot.target && ag.get_targetState() === 2 /* DT_CROWDAGENT_TARGET_VALID */ ? TgNav.remaining(c, slot, ag, [x, y, z]) : -1;
      out[o + 7] = ag.get_state() === 0 /* DT_CROWDAGENT_STATE_INVALID */ ? 0 : 1;
    });
  },
});
