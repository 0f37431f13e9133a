// Runs before the game's main, in the page and under Node: loads the navigation module and, in the
// page, mounts the progress folder on IndexedDB and fills it before the store opens.
(function () {
  const inNode = typeof process === 'object' && typeof window === 'undefined';
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('tagalong-navigation');
    let url, options = {};
    if (inNode) {
      // The module is built for browsers only: it would fetch its wasm, which Node's fetch cannot
      // do from a file, so it is handed the bytes.
      const file = process.env.TAGALONG_RECAST || require('path').join(__dirname, 'recast', 'recast-navigation.wasm.js');
      url = require('url').pathToFileURL(file).href;
      options.wasmBinary = require('fs').readFileSync(file.replace(/\.js$/, '.wasm'));
    } else {
      url = new URL('recast/recast-navigation.wasm.js', document.baseURI).href;
    }
    // Written so that emscripten's JS optimizer, which predates import(), leaves it alone.
    new Function('u', 'return import(u)')(url).then(function (m) { return m.default(options); }).then(function (R) {
      globalThis.TagalongRecast = R;
      removeRunDependency('tagalong-navigation');
    }, function (e) {
      if (Module.tagalongFailed) Module.tagalongFailed('the navigation module did not load: ' + e);
      throw e;
    });

    if (inNode) return;
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('tagalong-data');
    FS.syncfs(true, function (err) {
      if (err) console.warn('tagalong: saved progress could not be read:', err);
      removeRunDependency('tagalong-data');
    });
  });

  // One copy to IndexedDB at a time; a request during a copy runs once it is done.
  let syncing = false, again = false;
  Module.tagalongSync = function () {
    if (inNode || typeof FS === 'undefined') return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('tagalong: progress could not be saved:', err);
      if (again) { again = false; Module.tagalongSync(); }
    });
  };
  if (!inNode) {
    // SDL resumes its audio context on the first touchstart, which browsers do not count as the
    // user's gesture, and then stops listening: the sound would never start. These events do count;
    // also after Safari interrupts the context (a call, the tab in the background).
    const resumeSound = function () {
      const ctx = Module.SDL2 && Module.SDL2.audioContext;
      // Refused, it is asked again at the next gesture.
      if (ctx && (ctx.state === 'suspended' || ctx.state === 'interrupted')) ctx.resume().catch(function () {});
    };
    for (const type of ['touchend', 'pointerup', 'mousedown', 'keydown'])
      addEventListener(type, resumeSound, true);
    addEventListener('pagehide', function () { Module.tagalongSync(); });
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') Module.tagalongSync();
    });
  }
})();
