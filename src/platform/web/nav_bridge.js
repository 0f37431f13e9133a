// The navigation of the web build: Recast, Detour and DetourCrowd from the npm package
// @recast-navigation/wasm, a module of its own that the page (or the test runner under Node) loads
// first and hands over as globalThis.TagalongRecast. (No destructuring: emscripten's minifier
// of this era breaks it.) The C++ side (nav_mesh_web.cpp,
// nav_crowd_web.cpp) calls these functions with whole arrays: one build, one query, and one crowd
// step a frame for every agent at once. Every value and array place shared with the C++ comes from
// its table (nav_bridge_table.h), handed over at each build and crowd creation: TgNav.K.
mergeInto(LibraryManager.library, {
  // The library writes this object out as source text, where a Map would come out as {}: the maps
  // are made when the program starts.
  // TAGALONG_NAV_GETTERS=1 (under Node) makes every crowd take the getters, for the tests.
  $TgNav__postset: 'TgNav.meshes = new Map(); TgNav.crowds = new Map(); ' +
    'TgNav.forceGetters = typeof process === "object" && !!process.env && process.env.TAGALONG_NAV_GETTERS === "1";',
  $TgNav: {
    meshes: null,
    crowds: null,
    next: 1,
    error: '',
    forceGetters: false,
    // The version and size of the table this script was written for.
    TABLE_VERSION: 1,
    TABLE_SIZE: 95,
    K: null,
    tableAt: 0,
    NEAREST: { nearCenterX: 0, nearExtentX: 3, nearProbeX: 6, nearInFields: 9, nearX: 0, nearRef: 3, nearOutFields: 4 },
    // Takes the C++ table (a nav_bridge::Table at ptr: version, count, names, values). False, with
    // the reason in TgNav.error, when it is not the one this script reads.
    handshake: function (ptr) {
      if (TgNav.K && TgNav.tableAt === ptr) return true;
      const w = ptr >> 2, version = HEAP32[w], count = HEAP32[w + 1];
      const names = UTF8ToString(HEAPU32[w + 2]).split(',').filter((x) => x.length > 0);
      if (version !== TgNav.TABLE_VERSION || count !== TgNav.TABLE_SIZE || names.length !== count) {
        TgNav.error = 'navigation bridge: the table is version ' + version + ' with ' + count + ' entries (' + names.length +
                      ' names); this bridge reads version ' + TgNav.TABLE_VERSION + ' with ' + TgNav.TABLE_SIZE;
        return false;
      }
      // Made by JSON.parse, which keeps the object's fast property layout: filled key by key, this
      // many entries would turn it into a dictionary, read on every step.
      const values = HEAPU32[w + 3] >> 3, entries = [];
      for (let k = 0; k < count; ++k) {
        const v = HEAPF64[values + k];
        if (!Number.isFinite(v)) { TgNav.error = 'navigation bridge: the table\'s ' + names[k] + ' is not a number'; return false; }
        entries.push(JSON.stringify(names[k]) + ':' + v);
      }
      const K = JSON.parse('{' + entries.join(',') + '}');
      // The nearest-point query is asked many times a frame: tg_nav_nearest writes its places out
      // rather than reading the table at every call, and they are held to the table here.
      for (const k in TgNav.NEAREST) {
        if (K[k] !== TgNav.NEAREST[k]) {
          TgNav.error = 'navigation bridge: the table puts ' + k + ' at ' + K[k] + ', tg_nav_nearest at ' + TgNav.NEAREST[k];
          return false;
        }
      }
      TgNav.K = K;
      TgNav.tableAt = ptr;
      return true;
    },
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
    // The nearest polygon point to probe in real distance, among every polygon in the box (center,
    // extents), or null. Asked several times a frame (the avatar, a trailing crowd's point): its
    // out values are made once per mesh.
    nearest: function (m, center, extents, probe) {
      const best = m.best;  // read by the caller before the next query
      best.ref = 0;
      best.d2 = Infinity;
      if (!TgNav.nearestIn(m, center, extents, probe, best, 0)) return null;
      return best.ref ? best : null;
    },
    // The package reads a box a batch of polygons at most: a box that fills the batch is halved
    // across its longest side and each half read alone, so that no polygon is missed. False when a
    // query fails.
    nearestIn: function (m, center, extents, probe, best, depth) {
      const R = m.R, s = m.scratch, K = TgNav.K, batch = K.nearestBatch, failure = K.failure;
      const polys = m.polyBuffer, count = s.count, query = m.query;
      if (query.queryPolygons(center, extents, m.filter, polys, count, batch) & failure) return false;
      const n = count.value;
      if (n >= batch && depth < 48) {
        const axis = extents[0] >= extents[1] && extents[0] >= extents[2] ? 0 : extents[1] >= extents[2] ? 1 : 2;
        const half = extents.slice();
        half[axis] = extents[axis] / 2;
        for (const side of [-1, 1]) {
          const c = center.slice();
          c[axis] += side * half[axis];
          if (!TgNav.nearestIn(m, c, half, probe, best, depth + 1)) return false;
        }
        return true;
      }
      const closest = s.closest, over = s.over;
      const first = polys.getDataPointer() >> 2;
      for (let i = 0; i < n; ++i) {
        const ref = R.HEAPU32[first + i];
        if (query.closestPointOnPoly(ref, probe, closest, over) & failure) continue;
        const x = closest.x, y = closest.y, z = closest.z;
        const dx = x - probe[0], dy = y - probe[1], dz = z - probe[2];
        const d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < best.d2) { best.d2 = d2; best.ref = ref; best.p[0] = x; best.p[1] = y; best.p[2] = z; }
      }
      return true;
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
      const start = TgNav.snap(c, from, [0.5, 2, 0.5]);
      if (!start) return from;
      const walk = TgNav.walk(c, start.ref, from, to);
      if (!walk) return from;
      const pos = [walk.x, walk.y, walk.z], h = c.scratch.height;
      const end = walk.visited.length > 0 ? walk.visited[walk.visited.length - 1] : start.ref;
      if (!(c.query.getPolyHeight(end, pos, h) & TgNav.K.failure)) pos[1] = h.value;
      return pos;
    },
    // Not Math.hypot: its overflow guard is of no use at the city's distances.
    len: function (x, y, z) {
      return Math.sqrt(x * x + y * y + z * z);
    },
    // Distance along the way still to walk: through the corners the crowd steers by, then along
    // the rest of the way to the corridor's end, as the native crowd reads it. The rest is searched
    // only when the last corner or the destination has moved.
    remaining: function (c, slot, i, x, y, z) {
      const A = c.agents, n = A.ncorners(i);
      if (n === 0) return 0;  // within a centimetre of the end
      let d = 0, px = x, py = y, pz = z;
      for (let k = 0; k < n; ++k) {
        const cx = A.corner(i, k * 3), cy = A.corner(i, k * 3 + 1), cz = A.corner(i, k * 3 + 2);
        d += TgNav.len(cx - px, cy - py, cz - pz);
        px = cx; py = cy; pz = cz;
      }
      if (A.cornerFlags(i, n - 1) & TgNav.K.straightPathEnd) return d;
      // The corridor's end: the destination, or the nearest point to it of a way that stops short.
      const tx = A.corridors ? A.ctarget(i, 0) : A.targetPos(i, 0);
      const ty = A.corridors ? A.ctarget(i, 1) : A.targetPos(i, 1);
      const tz = A.corridors ? A.ctarget(i, 2) : A.targetPos(i, 2);
      const t = slot.tail;
      if (t && t.from[0] === px && t.from[1] === py && t.from[2] === pz) {
        const moved = TgNav.len(t.target[0] - tx, t.target[1] - ty, t.target[2] - tz);
        if (moved === 0) return d + t.length;
        if (moved < c.ways.tailRefresh) {
          // The end moved a little: only the last leg changes.
          const b = t.beforeTarget;
          return d + t.length - TgNav.len(t.target[0] - b[0], t.target[1] - b[1], t.target[2] - b[2]) +
                 TgNav.len(tx - b[0], ty - b[1], tz - b[2]);
        }
      }
      const target = [tx, ty, tz];
      slot.tail = { from: [px, py, pz], target: target, beforeTarget: [px, py, pz], length: TgNav.len(tx - px, ty - py, tz - pz) };
      const from = A.corridors ? TgNav.corridorFrom(c, i, n - 1, [px, py, pz]) : TgNav.searchFrom(c, i, [px, py, pz], target);
      if (!from) return d + slot.tail.length;
      const w = c.way, most = c.ways.tailCorners;
      w.corners.resize(most * 3); w.flags.resize(most); w.refs.resize(most);
      if (!(c.query.findStraightPath(from, target, w.polys, w.corners, w.flags, w.refs, w.count, most, 0) & TgNav.K.failure) && w.count.value >= 2) {
        const m = w.count.value, at = w.corners.getDataPointer() >> 2, F = c.agents.heap().F;
        let length = 0;
        for (let k = 1; k < m; ++k) {
          const q = at + k * 3;
          length += TgNav.len(F[q] - F[q - 3], F[q + 1] - F[q - 2], F[q + 2] - F[q - 1]);
        }
        const before = at + (m - 2) * 3;
        slot.tail.length = length;
        slot.tail.beforeTarget = [F[before], F[before + 1], F[before + 2]];
      }
      return d + slot.tail.length;
    },
    // The way on from agent i's corner k, as the native crowd takes it: the corridor's polygons from
    // the one that corner enters (into the crowd's way buffer). Where it starts, or null when that
    // polygon is not on the corridor.
    corridorFrom: function (c, i, k, corner) {
      const A = c.agents, w = c.way, p = A.pathAt(i), n = A.npath(i), entered = A.cornerPoly(i, k);
      const P = A.heap().U32;
      let start = 0;
      while (start < n && P[p + start] !== entered) ++start;
      if (start === n) return null;
      w.polys.resize(n - start);  // may grow the module's memory: the views are asked again
      A.heap().U32.copyWithin(w.polys.getDataPointer() >> 2, p + start, p + n);
      return corner;
    },
    // The way from a point to agent i's target by a search (into the crowd's way buffer), where the
    // corridor cannot be read. Where it starts, or null.
    searchFrom: function (c, i, point, target) {
      const start = TgNav.snap(c, point, [0.5, 2, 0.5]);
      if (!start) return null;
      const w = c.way, K = TgNav.K;
      w.polys.resize(K.meshPathPolys);
      if ((c.query.findPath(start.ref, c.agents.targetRef(i), start.p, target, c.filter, w.polys, K.meshPathPolys) & K.failure) || w.polys.size === 0)
        return null;
      return start.p;
    },
    // A destination that moved a little: the end of agent i's corridor walks along the mesh to it
    // and the polygons it crossed join the corridor, no new search (Detour's own
    // moveTargetPosition, which the package does not offer). False when the way must be searched.
    slideEnd: function (c, slot, i, hit) {
      const A = c.agents, n = A.npath(i);
      if (A.targetState(i) !== TgNav.K.targetValid || A.partial(i) || n === 0) return false;
      const last = A.heap().U32[A.pathAt(i) + n - 1];
      if (last !== A.targetRef(i)) return false;
      const from = [A.ctarget(i, 0), A.ctarget(i, 1), A.ctarget(i, 2)], to = hit.p;
      const moved = TgNav.len(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
      if (!(slot.drift + moved < c.ways.retargetDrift)) return false;
      const walk = TgNav.walk(c, last, from, to);
      if (!walk) return false;
      const x = walk.x, y = walk.y, z = walk.z, visited = walk.visited, nv = visited.length;
      // Stopped short by a border: a search finds the way round.
      if ((x - to[0]) * (x - to[0]) + (z - to[2]) * (z - to[2]) >= 1e-6) return false;
      // The first corridor polygon the walk crossed, and the walk's earliest visit of it.
      const U = A.heap().U32, p = A.pathAt(i);
      let fp = -1, fv = -1;
      for (let a = 0; a < n && fp < 0; ++a)
        for (let b = nv - 1; b >= 0; --b) if (U[p + a] === visited[b]) { fp = a; fv = b; }
      if (fp >= 0) {
        const count = Math.max(0, Math.min(nv - fv - 1, A.maxPath(i) - fp - 1));
        for (let k = 0; k < count; ++k) U[p + fp + 1 + k] = visited[fv + 1 + k];
        A.setNpath(i, fp + 1 + count);
      }
      A.setCtarget(i, x, y, z);
      A.setTargetRef(i, U[p + A.npath(i) - 1]);
      A.setTargetPos(i, x, y, z);
      slot.drift += moved;
      return true;
    },
    // A walk along the mesh from a point of polygon `start` toward `to`: where it ends and the
    // polygons it crossed, or null. A trailing crowd's corridors all end where its point was a frame
    // ago, so the step's last walk is kept and the same walk is not asked again.
    walk: function (c, start, from, to) {
      const m = c.lastWalk;
      if (m && m.start === start && m.from[0] === from[0] && m.from[1] === from[1] && m.from[2] === from[2] &&
          m.to[0] === to[0] && m.to[1] === to[1] && m.to[2] === to[2])
        return m.result;
      const s = c.scratch;
      let result = null;
      if (!(c.query.moveAlongSurface(start, from, to, c.filter, s.pt, s.visited, TgNav.K.walkVisited) & TgNav.K.failure)) {
        const v = s.visited.getDataPointer() >> 2;
        result = { x: s.pt.x, y: s.pt.y, z: s.pt.z, visited: c.agents.heap().U32.slice(v, v + s.visited.size) };
      }
      c.lastWalk = { start: start, from: from, to: to, result: result };
      return result;
    },
    // A fresh way for agent i from where its corridor starts, set at once as the native crowd does;
    // off the mesh for now, the crowd is asked and keeps asking as the agent finds its way back.
    search: function (c, slot, i, hit) {
      const A = c.agents, w = c.way, s = c.scratch, K = TgNav.K;
      slot.drift = 0;
      slot.tail = null;
      const n0 = A.npath(i), max = Math.min(c.ways.maxPathPolys, A.maxPath(i));
      const first = n0 > 0 ? A.heap().U32[A.pathAt(i)] : 0;
      w.polys.resize(max);
      if (!first || (c.query.findPath(first, hit.ref, [A.cpos(i, 0), A.cpos(i, 1), A.cpos(i, 2)], hit.p, c.filter, w.polys, max) & K.failure) ||
          w.polys.size === 0) {
        c.crowd.requestMoveTarget(i, hit.ref, hit.p);
        return;
      }
      const n = Math.min(w.polys.size, max), lastPoly = w.polys.get(n - 1), partial = lastPoly !== hit.ref;
      let end = hit.p;
      // A way that stops short (unreachable, or longer than a corridor) ends in its last polygon.
      if (partial && !(c.query.closestPointOnPoly(lastPoly, hit.p, s.pt, s.over) & K.failure)) end = [s.pt.x, s.pt.y, s.pt.z];
      const ag = c.crowd.getEditableAgent(i);
      ag.get_boundary().reset();
      ag.set_targetPathqRef(K.pathQueueInvalid);
      ag.set_targetReplan(false);
      ag.set_targetReplanTime(0);
      const from = w.polys.getDataPointer() >> 2;
      A.heap().U32.copyWithin(A.pathAt(i), from, from + n);
      A.setNpath(i, n);
      A.setCtarget(i, end[0], end[1], end[2]);
      A.setPartial(i, partial);
      A.setTargetRef(i, hit.ref);
      A.setTargetPos(i, hit.p[0], hit.p[1], hit.p[2]);
      A.setTargetState(i, K.targetValid);
    },
    // Where each field the step reads sits in the module's dtCrowdAgent, found by setting it through
    // the package's own setter on an unused agent and seeing which bytes change; the agent's bytes
    // are put back after. Null when any field is not found once: the getters are used then.
    // The probe reads at most maxBytes of an agent (a lone agent's size is not known: guessBytes).
    layout: function (R, crowd, capacity) {
      const K = TgNav.K, guessBytes = 1024, maxBytes = 4096;
      const base = crowd.getAgent(0).ptr;
      const size = capacity > 1 ? crowd.getAgent(1).ptr - base : guessBytes;
      if (!base || base % 4 || size <= 0 || size % 4 || size > maxBytes) return null;
      const ag = crowd.getEditableAgent(0), saved = R.HEAPU8.slice(base, base + size);
      // set: writes value through the setter; heap: the view the field is read through.
      const find = (set, value, heap) => {
        const view = R[heap], bytes = view.BYTES_PER_ELEMENT, before = R[heap].slice(base / bytes, (base + size) / bytes);
        set(value);
        const now = R[heap], want = heap === 'HEAPF32' ? Math.fround(value) : value;
        let at = -1;
        for (let k = 0; k < before.length; ++k) {
          if (now[base / bytes + k] === want && before[k] !== want) {
            if (at >= 0) return -1;
            at = k * bytes;
          }
        }
        return at;
      };
      const L = {
        npos: find((v) => ag.set_npos(0, v), 4321.25, 'HEAPF32'),
        vel: find((v) => ag.set_vel(0, v), 3456.75, 'HEAPF32'),
        corners: find((v) => ag.set_cornerVerts(0, v), 2345.5, 'HEAPF32'),
        targetPos: find((v) => ag.set_targetPos(0, v), 1234.125, 'HEAPF32'),
        cornerFlags: find((v) => ag.set_cornerFlags(0, v), 0xa5, 'HEAPU8'),
        ncorners: find((v) => ag.set_ncorners(v), 0x1234567, 'HEAP32'),
        targetState: find((v) => ag.set_targetState(v), 0x5a, 'HEAPU8'),
        targetRef: find((v) => ag.set_targetRef(v), 0x7654321, 'HEAPU32'),
        state: find((v) => ag.set_state(v), 0x3c, 'HEAPU8'),
      };
      L.active = find((v) => ag.set_active(v), 1, 'HEAPU8');
      L.corridor = TgNav.corridorLayout(R, ag, base, size);
      R.HEAPU8.set(saved, base);
      for (const k in L) if (L[k] < 0 && k !== 'corridor') return null;
      // Detour's agent opens with active, state and partial, one byte each, then the corridor; the
      // package has no setter for partial, so the corridor is only written where that order holds.
      if (L.active !== 0 || L.state !== 1 || L.corridor !== 4) L.corridor = -1;
      L.partial = 2;
      // The corners' polygons have no setter either: they sit between the corner flags (one byte for
      // each corner) and the corner count.
      const corners = K.agentCorners;
      if (L.cornerFlags !== L.corners + corners * 12 || L.ncorners !== L.cornerFlags + corners * 5) L.corridor = -1;
      L.cornerPolys = L.cornerFlags + corners;
      // The last corner and the last position coordinate must fit in the agent.
      if (L.corners + corners * 12 > size || L.npos + 12 > size || L.vel + 12 > size || L.targetPos + 12 > size) return null;
      L.base = base;
      L.stride = size;
      return L;
    },
    // Where the corridor's fields sit (position, end, polygon array, its length and room), checked
    // by a reset through the package's own method, which writes all but the room: the corridor's
    // byte offset in the agent, or -1. The caller puts the agent's bytes back.
    corridorLayout: function (R, ag, base, size) {
      const at = ag.get_corridor().ptr - base;
      if (at < 0 || at % 4 || at + 36 > size) return -1;
      const w = (base + at) >> 2, path = R.HEAPU32[w + 6];
      if (!path || path % 4) return -1;
      const first = R.HEAPU32[path >> 2];
      ag.get_corridor().reset(0x1234567, [1.5, 2.5, 3.5]);
      const F = R.HEAPF32, U = R.HEAPU32;
      const ok = F[w] === 1.5 && F[w + 1] === 2.5 && F[w + 2] === 3.5 && F[w + 3] === 1.5 && F[w + 4] === 2.5 &&
                 F[w + 5] === 3.5 && U[w + 6] === path && U[path >> 2] === 0x1234567 && U[w + 7] === 1 && U[w + 8] >= 1;
      U[path >> 2] = first;
      return ok ? at : -1;
    },
    // Reads and writes of crowd agent i: straight from the module's memory when the layout is
    // known (one typed-array read each, no call into the module), else through the getters.
    agents: function (R, crowd, L) {
      if (!L) {
        return {
          npos: (i, k) => crowd.getAgent(i).get_npos(k),
          vel: (i, k) => crowd.getAgent(i).get_vel(k),
          corner: (i, k) => crowd.getAgent(i).get_cornerVerts(k),
          cornerFlags: (i, k) => crowd.getAgent(i).get_cornerFlags(k),
          ncorners: (i) => crowd.getAgent(i).get_ncorners(),
          targetState: (i) => crowd.getAgent(i).get_targetState(),
          targetRef: (i) => crowd.getAgent(i).get_targetRef(),
          targetPos: (i, k) => crowd.getAgent(i).get_targetPos(k),
          state: (i) => crowd.getAgent(i).get_state(),
          setNpos: (i, k, v) => crowd.getEditableAgent(i).set_npos(k, v),
          setVel: (i, k, v) => crowd.getEditableAgent(i).set_vel(k, v),
          corridors: false,
          heap: () => ({ F: R.HEAPF32, U8: R.HEAPU8, U32: R.HEAPU32, I32: R.HEAP32 }),
        };
      }
      // Byte addresses of agent 0's fields; agent i's sit i strides on.
      const st = L.stride, np = L.base + L.npos, ve = L.base + L.vel, co = L.base + L.corners, cf = L.base + L.cornerFlags;
      const nc = L.base + L.ncorners, ts = L.base + L.targetState, tr = L.base + L.targetRef, tp = L.base + L.targetPos;
      const sa = L.base + L.state, cr = L.base + L.corridor, pa = L.base + L.partial, cp = L.base + L.cornerPolys;
      // Views of the module's memory kept here rather than read off the module object at each access;
      // made again when the memory grows (the old ones then read as empty).
      const views = { F: R.HEAPF32, U8: R.HEAPU8, U32: R.HEAPU32, I32: R.HEAP32 };
      const V = () => {
        if (views.F.length === 0) {
          views.F = R.HEAPF32; views.U8 = R.HEAPU8; views.U32 = R.HEAPU32; views.I32 = R.HEAP32;
        }
        return views;
      };
      return {
        heap: V,
        npos: (i, k) => V().F[((np + i * st) >> 2) + k],
        vel: (i, k) => V().F[((ve + i * st) >> 2) + k],
        corner: (i, k) => V().F[((co + i * st) >> 2) + k],
        cornerFlags: (i, k) => V().U8[cf + i * st + k],
        ncorners: (i) => V().I32[(nc + i * st) >> 2],
        targetState: (i) => V().U8[ts + i * st],
        targetRef: (i) => V().U32[(tr + i * st) >> 2],
        targetPos: (i, k) => V().F[((tp + i * st) >> 2) + k],
        state: (i) => V().U8[sa + i * st],
        setNpos: (i, k, v) => { V().F[((np + i * st) >> 2) + k] = v; },
        setVel: (i, k, v) => { V().F[((ve + i * st) >> 2) + k] = v; },
        // The corridor (see corridorLayout), written only when its place is known.
        corridors: L.corridor >= 0,
        cpos: (i, k) => V().F[((cr + i * st) >> 2) + k],
        ctarget: (i, k) => V().F[((cr + i * st) >> 2) + 3 + k],
        setCtarget: (i, x, y, z) => { const w = (cr + i * st) >> 2; V().F[w + 3] = x; V().F[w + 4] = y; V().F[w + 5] = z; },
        pathAt: (i) => V().U32[((cr + i * st) >> 2) + 6] >> 2,  // the polygons' index in HEAPU32
        npath: (i) => V().I32[((cr + i * st) >> 2) + 7],
        setNpath: (i, n) => { V().I32[((cr + i * st) >> 2) + 7] = n; },
        maxPath: (i) => V().I32[((cr + i * st) >> 2) + 8],
        partial: (i) => V().U8[pa + i * st] !== 0,
        cornerPoly: (i, k) => V().U32[((cp + i * st) >> 2) + k],
        setPartial: (i, v) => { V().U8[pa + i * st] = v ? 1 : 0; },
        setTargetState: (i, v) => { V().U8[ts + i * st] = v; },
        setTargetRef: (i, v) => { V().U32[(tr + i * st) >> 2] = v; },
        setTargetPos: (i, x, y, z) => { const w = (tp + i * st) >> 2; V().F[w] = x; V().F[w + 1] = y; V().F[w + 2] = z; },
      };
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
      const K = TgNav.K;
      if (areas.indexOf(K.walkableArea) < 0) return { data: null };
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
      if (!rc.buildContours(ctx, chf, c.maxSimplificationError, c.maxEdgeLen, cset, K.contourFlags)) return fail('could not build contours');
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
      for (let i = 0; i < npolys; ++i) { poly.set_flags(i, K.walkFlag); poly.set_areas(i, K.groundArea); }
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
  // mesh id, or 0 with the reason in tg_nav_error; info gets the tiles and polygons.
  tg_nav_build__deps: ['$TgNav'],
  tg_nav_build: function (tablePtr, vertPtr, nverts, triPtr, ntris, areaPtr, obstaclePtr, planPtr, cfgPtr, boundsPtr, gridPtr, infoPtr) {
    try {
      if (!TgNav.handshake(tablePtr)) return 0;
      const R = TgNav.R(), K = TgNav.K;
      const F = HEAPF32, I = HEAP32;
      const cf = F.subarray(cfgPtr >> 2, (cfgPtr >> 2) + K.buildFields);
      const c = {
        cs: cf[K.buildCs], ch: cf[K.buildCh], walkableHeight: cf[K.buildWalkableHeight], walkableClimb: cf[K.buildWalkableClimb],
        walkableRadius: cf[K.buildWalkableRadius], maxEdgeLen: cf[K.buildMaxEdgeLen],
        maxSimplificationError: cf[K.buildMaxSimplificationError], minRegionArea: cf[K.buildMinRegionArea],
        mergeRegionArea: cf[K.buildMergeRegionArea], vertsPerPoly: cf[K.buildVertsPerPoly], tileSize: cf[K.buildTileSize],
        borderSize: cf[K.buildBorderSize], detailSampleDist: cf[K.buildDetailSampleDist],
        detailSampleMaxError: cf[K.buildDetailSampleMaxError], agentHeight: cf[K.buildAgentHeight],
        agentRadius: cf[K.buildAgentRadius], agentMaxClimb: cf[K.buildAgentMaxClimb], floorDrop: cf[K.buildFloorDrop],
      };
      const bounds = F.slice(boundsPtr >> 2, (boundsPtr >> 2) + 6);
      const gridAt = I.slice(gridPtr >> 2, (gridPtr >> 2) + K.gridFields);
      const grid = [gridAt[K.gridTilesX], gridAt[K.gridTilesZ], gridAt[K.gridMaxTiles], gridAt[K.gridMaxPolys]];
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
          const status = mesh.addTile(tile.data, K.tileFreeData, 0, ref);
          if (status & K.failure) { error = 'detour: tile could not be added'; break; }
          ++tiles;
          polygons += tile.polygons;
        }
      }
      job.verts.free();
      if (!error && polygons === 0) error = 'no walkable area left after erosion';
      const query = error ? null : new R.NavMeshQuery();
      if (query && (query.init(mesh, K.meshSearchNodes) & K.failure)) error = 'detour: query could not be made';
      if (error) { TgNav.error = error; mesh.destroy(); return 0; }
      const filter = new R.dtQueryFilter();
      filter.setIncludeFlags(K.includeAll);
      filter.setExcludeFlags(0);
      const id = TgNav.next++;
      const polyBuffer = new R.UnsignedIntArray();
      polyBuffer.resize(K.nearestBatch);
      const scratch = { count: new R.IntRef(), closest: new R.Vec3(), over: new R.BoolRef() };
      TgNav.meshes.set(id, { R: R, mesh: mesh, query: query, filter: filter, polyBuffer: polyBuffer, scratch: scratch,
                             best: { ref: 0, p: [0, 0, 0], d2: Infinity } });
      I[(infoPtr >> 2) + K.infoTiles] = tiles;
      I[(infoPtr >> 2) + K.infoPolygons] = polygons;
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
    for (const k of ['count', 'closest', 'over']) m.R.destroy(m.scratch[k]);
    m.query.destroy();
    m.mesh.destroy();
  },

  // in: the box's centre and extents, the point measured from; out: the point and its polygon.
  // False when no polygon.
  tg_nav_nearest__deps: ['$TgNav'],
  tg_nav_nearest: function (id, inPtr, outPtr) {
    const m = TgNav.meshes.get(id);
    if (!m) return 0;
    // The places of TgNav.NEAREST, which the handshake holds to the table.
    const a = HEAPF32.subarray(inPtr >> 2, (inPtr >> 2) + 9);
    const hit = TgNav.nearest(m, [a[0], a[1], a[2]], [a[3], a[4], a[5]], [a[6], a[7], a[8]]);
    if (!hit) return 0;
    const o = outPtr >> 2;
    HEAPF32[o] = hit.p[0];
    HEAPF32[o + 1] = hit.p[1];
    HEAPF32[o + 2] = hit.p[2];
    HEAPU32[o + 3] = hit.ref;
    return 1;
  },

  // The corners of the way between two located points (refs and points from tg_nav_nearest).
  tg_nav_path__deps: ['$TgNav'],
  tg_nav_path: function (id, startRef, endRef, inPtr, outPtr, maxCorners) {
    const m = TgNav.meshes.get(id);
    if (!m) return 0;
    const R = m.R, a = HEAPF32.subarray(inPtr >> 2, (inPtr >> 2) + 6);
    const from = [a[0], a[1], a[2]], to = [a[3], a[4], a[5]];
    const K = TgNav.K, polys = new R.UnsignedIntArray();
    polys.resize(K.meshPathPolys);
    let n = 0;
    if (!(m.query.findPath(startRef, endRef, from, to, m.filter, polys, K.meshPathPolys) & K.failure) && polys.size > 0) {
      const corners = new R.FloatArray(), flags = new R.UnsignedCharArray(), refs = new R.UnsignedIntArray(), count = new R.IntRef();
      corners.resize(maxCorners * 3); flags.resize(maxCorners); refs.resize(maxCorners);
      if (!(m.query.findStraightPath(from, to, polys, corners, flags, refs, count, maxCorners, 0) & K.failure)) {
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
    const K = TgNav.K, hit = new R.dtRaycastHit();
    const path = new R.UnsignedIntArray();
    path.resize(K.meshPathPolys);
    hit.set_maxPath(K.meshPathPolys);
    let result = 0;
    const status = m.query.raycast(startRef, from, to, m.filter, 0, hit, 0);
    const t = hit.get_t();
    if (!(status & K.failure) && hit.get_pathCount() > 0 && t < 3.0e38) {
      const flat = [from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t, from[2] + (to[2] - from[2]) * t];
      const stop = new R.Vec3(flat[0], flat[1], flat[2]), over = new R.BoolRef();
      if (m.query.closestPointOnPoly(hit.get_path(hit.get_pathCount() - 1), flat, stop, over) & K.failure) {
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

  // A crowd on a mesh, with its obstacle avoidance and how it searches ways (arrays as the table
  // lays them out). 0 when the table is not this bridge's or the crowd cannot be made.
  tg_crowd_create__deps: ['$TgNav'],
  tg_crowd_create: function (tablePtr, meshId, capacity, maxRadius, avoidancePtr, waysPtr) {
    if (!TgNav.handshake(tablePtr)) return 0;
    const m = TgNav.meshes.get(meshId);
    if (!m) return 0;
    const K = TgNav.K, R = m.R, crowd = new R.dtCrowd();
    if (!crowd.init(capacity, maxRadius, m.mesh.getNavMesh())) { R.destroy(crowd); return 0; }
    const a = HEAPF32.subarray(avoidancePtr >> 2, (avoidancePtr >> 2) + K.avoidFields);
    const p = new R.dtObstacleAvoidanceParams();
    p.set_velBias(a[K.avoidVelBias]); p.set_weightDesVel(a[K.avoidWeightDesVel]); p.set_weightCurVel(a[K.avoidWeightCurVel]);
    p.set_weightSide(a[K.avoidWeightSide]); p.set_weightToi(a[K.avoidWeightToi]); p.set_horizTime(a[K.avoidHorizTime]);
    p.set_gridSize(a[K.avoidGridSize]); p.set_adaptiveDivs(a[K.avoidAdaptiveDivs]); p.set_adaptiveRings(a[K.avoidAdaptiveRings]);
    p.set_adaptiveDepth(a[K.avoidAdaptiveDepth]);
    crowd.setObstacleAvoidanceParams(0, p);
    R.destroy(p);
    const f = crowd.getEditableFilter(0);
    f.setIncludeFlags(K.includeAll);
    f.setExcludeFlags(0);
    const wa = HEAPF32.subarray(waysPtr >> 2, (waysPtr >> 2) + K.waysFields);
    const ways = { searchNodes: wa[K.waysSearchNodes], maxPathPolys: wa[K.waysMaxPathPolys], retargetDrift: wa[K.waysRetargetDrift],
                   tailRefresh: wa[K.waysTailRefresh], tailCorners: wa[K.waysTailCorners] };
    const query = new R.NavMeshQuery();
    query.init(m.mesh, ways.searchNodes);
    const id = TgNav.next++;
    const visited = new R.UnsignedIntArray();
    visited.resize(K.walkVisited);
    const scratch = { ref: new R.UnsignedIntRef(), pt: new R.Vec3(), over: new R.BoolRef(), height: new R.FloatRef(), visited: visited };
    const way = { polys: new R.UnsignedIntArray(), corners: new R.FloatArray(), flags: new R.UnsignedCharArray(),
                  refs: new R.UnsignedIntArray(), count: new R.IntRef() };
    const layout = TgNav.forceGetters ? null : TgNav.layout(R, crowd, capacity);
    const agents = TgNav.agents(R, crowd, layout);
    TgNav.crowds.set(id, { R: R, m: m, crowd: crowd, query: query, filter: crowd.getFilter(0), scratch: scratch, way: way, ways: ways,
                           agents: agents, slots: [], live: [], liveChanged: false, held: [],
                           path: !layout ? 0 : agents.corridors ? 2 : 1 });
    return id;
  },

  // How crowd id reaches its agents: 2 straight in the module's memory, its corridors included; 1
  // reads in memory, new ways through the crowd's own path requests; 0 the getters (the probe found
  // nothing, or they were asked for). -1 for no such crowd.
  tg_crowd_path__deps: ['$TgNav'],
  tg_crowd_path: function (id) {
    const c = TgNav.crowds.get(id);
    return c ? c.path : -1;
  },

  // Crowds made from now on take the getters (nonzero) or probe the module's memory (0).
  tg_nav_force_getters__deps: ['$TgNav'],
  tg_nav_force_getters: function (on) {
    TgNav.forceGetters = !!on;
  },

  tg_nav_getters_forced__deps: ['$TgNav'],
  tg_nav_getters_forced: function () {
    return TgNav.forceGetters ? 1 : 0;
  },

  tg_crowd_free__deps: ['$TgNav'],
  tg_crowd_free: function (id) {
    const c = TgNav.crowds.get(id);
    if (!c) return;
    TgNav.crowds.delete(id);
    c.query.destroy();
    c.scratch.visited.free();
    for (const k of ['ref', 'pt', 'over', 'height']) c.R.destroy(c.scratch[k]);
    c.way.polys.free(); c.way.corners.free(); c.way.flags.free(); c.way.refs.free(); c.R.destroy(c.way.count);
    c.R.destroy(c.crowd);
  },

  // in: where the agent joins and its parameters. The agent's index, or -1.
  tg_crowd_add__deps: ['$TgNav'],
  tg_crowd_add: function (id, inPtr) {
    const c = TgNav.crowds.get(id);
    if (!c) return -1;
    const K = TgNav.K, R = c.R, a = HEAPF32.subarray(inPtr >> 2, (inPtr >> 2) + K.addFields);
    const p = new R.dtCrowdAgentParams();
    p.set_radius(a[K.addRadius]); p.set_height(a[K.addHeight]); p.set_maxAcceleration(a[K.addAcceleration]);
    p.set_maxSpeed(a[K.addSpeed]); p.set_collisionQueryRange(a[K.addQueryRange]);
    p.set_pathOptimizationRange(a[K.addOptimizationRange]); p.set_separationWeight(a[K.addSeparation]);
    p.set_updateFlags(a[K.addFlags]); p.set_obstacleAvoidanceType(0); p.set_queryFilterType(0);
    const index = c.crowd.addAgent([a[K.addX], a[K.addX + 1], a[K.addX + 2]], p);
    if (index >= 0) {
      c.slots[index] = { index: index, params: p, flags: a[K.addFlags], target: null, tail: null, drift: 0, held: null };
      c.liveChanged = true;
    } else {
      R.destroy(p);
    }
    return index;
  },

  tg_crowd_remove__deps: ['$TgNav'],
  tg_crowd_remove: function (id, index) {
    const c = TgNav.crowds.get(id);
    if (!c || !c.slots[index]) return;
    c.R.destroy(c.slots[index].params);
    c.slots[index] = undefined;
    c.liveChanged = true;
    c.crowd.removeAgent(index);
  },

  // One frame of the whole crowd. in: an entry per agent of this step (its index, what is new: a
  // destination, a set velocity for this frame (zero holds it), and its speed, acceleration and
  // height); out: an entry per crowd index (position, velocity, remaining way or -1, active).
  // As the native crowd: a held or driven agent keeps its way and destination; it is neither
  // steered nor pushed, and is put where it stands (or where the velocity takes it along the mesh)
  // after the update.
  tg_crowd_step__deps: ['$TgNav'],
  tg_crowd_step: function (id, dt, inPtr, count, outPtr) {
    const c = TgNav.crowds.get(id);
    if (!c) return;
    const K = TgNav.K, crowd = c.crowd, A = c.agents, a = HEAPF32, base = inPtr >> 2, fields = K.inFields;
    const iIndex = K.inIndex, iWhat = K.inWhat, iDest = K.inDestX, iVel = K.inVelX, iSpeed = K.inSpeed, iAcc = K.inAcceleration;
    const iHeight = K.inHeight, whatDestination = K.whatDestination, whatVelocity = K.whatVelocity, heldFlags = K.heldFlags;
    // Reused from frame to frame: the held agents of this step.
    const held = c.held;
    for (const h of held) h.slot.held = null;
    held.length = 0;
    // The crowd's agents in index order, remade only when one joins or leaves.
    if (c.liveChanged) {
      c.live = c.slots.filter((x) => x);
      c.liveChanged = false;
    }
    let last = null;  // the last destination looked up, and where it lies on the mesh
    c.lastWalk = null;
    for (let i = 0; i < count; ++i) {
      const o = base + i * fields, index = a[o + iIndex], what = a[o + iWhat], slot = c.slots[index];
      if (!slot) continue;
      const speed = Math.max(0, a[o + iSpeed]) || 0, acceleration = Math.max(0, a[o + iAcc]) || 0;
      const isHeld = (what & whatVelocity) || !(speed > 0);
      // Held or driven: no speed of its own, no obstacle avoidance, no separation. The parameters
      // cross into the module only when they change.
      const maxSpeed = isHeld ? 0 : speed, flags = isHeld ? slot.flags & heldFlags : slot.flags;
      if (slot.maxSpeed !== maxSpeed || slot.acceleration !== acceleration || slot.appliedFlags !== flags) {
        const p = crowd.getEditableAgent(index).get_params();
        p.set_maxSpeed(maxSpeed);
        p.set_maxAcceleration(acceleration);
        p.set_updateFlags(flags);
        crowd.updateAgentParameters(index, p);
        slot.maxSpeed = maxSpeed; slot.acceleration = acceleration; slot.appliedFlags = flags;
      }
      if (what & whatDestination) {
        // A trailing crowd shares one destination: it is looked up on the mesh once.
        const d = o + iDest, h = a[o + iHeight];
        if (!(last && last.x === a[d] && last.y === a[d + 1] && last.z === a[d + 2] && last.h === h)) {
          const dest = [a[d], a[d + 1], a[d + 2]];
          last = { x: dest[0], y: dest[1], z: dest[2], h: h,
                   hit: TgNav.snap(c, dest, [0.5, h, 0.5]) || TgNav.snap(c, dest, [3, 3, 3]) };
        }
        const hit = last.hit;
        slot.target = hit;
        if (!hit) {
          slot.tail = null;
          crowd.resetMoveTarget(index);
        } else if (!A.corridors) {
          slot.tail = null;
          crowd.requestMoveTarget(index, hit.ref, hit.p);
        } else if (!TgNav.slideEnd(c, slot, index, hit)) {
          TgNav.search(c, slot, index, hit);
        }
      }
      if (isHeld) {
        const v = speed > 0 ? [a[o + iVel], a[o + iVel + 1], a[o + iVel + 2]] : null;
        for (let k = 0; k < 3; ++k) A.setVel(index, k, 0);
        held.push({ slot: slot, index: index, v: v, start: [A.npos(index, 0), A.npos(index, 1), A.npos(index, 2)] });
      }
    }
    if (dt > 0) crowd.update(dt, null);
    for (const h of held) {
      let pos = h.start, vx = 0, vy = 0, vz = 0;
      if (h.v && (h.v[0] !== 0 || h.v[1] !== 0 || h.v[2] !== 0) && dt > 0) {
        pos = TgNav.slide(c, h.start, [h.start[0] + h.v[0] * dt, h.start[1] + h.v[1] * dt, h.start[2] + h.v[2] * dt]);
        vx = (pos[0] - h.start[0]) / dt; vy = (pos[1] - h.start[1]) / dt; vz = (pos[2] - h.start[2]) / dt;
      }
      // The corridor follows at the next update, which moves it to the agent's position.
      for (let k = 0; k < 3; ++k) A.setNpos(h.index, k, pos[k]);
      A.setVel(h.index, 0, vx); A.setVel(h.index, 1, vy); A.setVel(h.index, 2, vz);
      h.slot.held = h;
      h.vx = vx; h.vy = vy; h.vz = vz;
    }
    const out = HEAPF32, outBase = outPtr >> 2, outFields = K.outFields;
    const oPos = K.outX, oVel = K.outVelX, oRemaining = K.outRemaining, oActive = K.outActive;
    const live = c.live;
    for (let k = 0; k < live.length; ++k) {
      const slot = live[k], index = slot.index;
      const o = outBase + index * outFields;
      const x = A.npos(index, 0), y = A.npos(index, 1), z = A.npos(index, 2);
      const h = slot.held;
      out[o + oPos] = x; out[o + oPos + 1] = y; out[o + oPos + 2] = z;
      if (h) { out[o + oVel] = h.vx; out[o + oVel + 1] = h.vy; out[o + oVel + 2] = h.vz; }
      else { out[o + oVel] = A.vel(index, 0); out[o + oVel + 1] = A.vel(index, 1); out[o + oVel + 2] = A.vel(index, 2); }
      out[o + oRemaining] = slot.target && A.targetState(index) === K.targetValid ? TgNav.remaining(c, slot, index, x, y, z) : -1;
      out[o + oActive] = A.state(index) === K.agentInvalid ? 0 : 1;
    }
  },
});
