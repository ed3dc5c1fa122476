// Runs inside the game's module before main(): the home folder (saves and settings) lives in the browser's
// IndexedDB. It is read back before the game starts, so the stores open on the saved files, and written
// back after every commit the stores make, so a closed tab loses nothing the game reported saved.
Module.preRun = [].concat(Module.preRun || []);
Module.preRun.push(function () {
  if (typeof indexedDB === 'undefined') return; // not in a browser (a run under node): files stay in memory
  var home = '/home/web_user';
  FS.mkdirTree(home);
  FS.mount(IDBFS, {}, home);
  addRunDependency('vornhald-saves');
  FS.syncfs(true, function (err) {
    if (err) {
      // The game still plays; the store then works on fresh files that may not be kept.
      console.error('vornhald: the saves could not be read from IndexedDB: ' + err);
      Module.vhSaveError = String(err);
    }
    removeRunDependency('vornhald-saves');
  });

  // One write-back at a time; commits that land while one runs are folded into the next.
  var running = false;
  var wanted = false;
  Module.vhSavesWritten = 0;
  Module.vhFlushSaves = function () {
    wanted = true;
    if (running) return;
    running = true;
    wanted = false;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) {
        console.error('vornhald: the saves could not be written to IndexedDB: ' + err);
        Module.vhSaveError = String(err);
      } else {
        Module.vhSavesWritten++;
      }
      if (wanted) Module.vhFlushSaves();
    });
  };
  // Settings files are saved by writing a new file and renaming it over the old: written back at once too.
  var rename = FS.rename;
  FS.rename = function (from, to) {
    rename(from, to);
    if (String(to).startsWith(home + '/')) Module.vhFlushSaves();
  };
  // True while a commit has not reached IndexedDB yet.
  Module.vhSavesPending = function () { return running || wanted; };
  // Whatever else changed is written back when the page goes away or out of sight.
  addEventListener('pagehide', function () { Module.vhFlushSaves(); });
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.vhFlushSaves();
  });
});
