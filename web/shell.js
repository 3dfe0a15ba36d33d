// The page's side of the game, built into forgeworks.js ahead of the program (emcc --pre-js), so
// the program's file system is at hand.
//
// Saves: /save is a folder the browser keeps in IndexedDB. It is read back before the game starts;
// after a commit that saved something the folder is copied out again, at most once per
// Module.forgeworksSaves.gapMs and never two copies at once, and at once when the page is hidden
// or closed. A tab killed without warning loses what was committed since the last copy finished.
// Each copy is one IndexedDB transaction, taken between two frames, when the store's rollback
// journal has left the database file complete.

Module.forgeworksSaves = {
  gapMs: 250,
  kept: true,      // false when the browser keeps no IndexedDB for this page
  dirty: false,    // committed, not yet copied out
  dirtySince: 0,   // when the oldest commit not yet copied was made
  syncing: false,
  urgent: false,   // the page is going away: copy again as soon as the running copy ends
  timer: 0,
  lastStart: -Infinity,
  commits: 0,      // commits that saved something
  copies: 0,
  failures: 0,
  failingInRow: 0,
  lastCopyMs: 0,   // how long the last copy took
  worstAgeMs: 0,   // the oldest a commit was when its copy reached IndexedDB: what a kill could lose

  committed: function () {
    this.commits++;
    if (!this.dirty) this.dirtySince = performance.now();
    this.dirty = true;
    this.schedule();
  },

  schedule: function () {
    if (!this.kept || this.syncing || this.timer) return;
    var saves = this;
    var wait = Math.max(0, this.lastStart + this.gapMs - performance.now());
    this.timer = setTimeout(function () {
      saves.timer = 0;
      saves.copy();
    }, wait);
  },

  // The page is hidden or closing: commit the frame and copy now.
  now: function () {
    if (!this.kept) return;
    if (Module.forgeworksRunning) Module._forgeworks_commit();
    if (this.timer) clearTimeout(this.timer);
    this.timer = 0;
    if (this.syncing) this.urgent = true;
    else this.copy();
  },

  copy: function () {
    if (!this.dirty || this.syncing) return;
    var saves = this, since = this.dirtySince, start = performance.now();
    this.dirty = false;
    this.syncing = true;
    this.urgent = false;
    this.lastStart = start;
    FS.syncfs(false, function (err) {
      saves.syncing = false;
      var end = performance.now();
      if (err) {
        if (saves.failures++ === 0) console.error('forgeworks: the save could not be copied to IndexedDB:', err);
        saves.dirtySince = saves.dirty ? Math.min(saves.dirtySince, since) : since;
        saves.dirty = true;
        // A full or failing IndexedDB is tried again, less often each time (up to half a minute).
        saves.lastStart = end + Math.min(30000, saves.gapMs * Math.pow(2, ++saves.failingInRow));
      } else {
        saves.failingInRow = 0;
        saves.copies++;
        saves.lastCopyMs = end - start;
        saves.worstAgeMs = Math.max(saves.worstAgeMs, end - since);
      }
      if (saves.urgent) saves.copy();
      else if (saves.dirty) saves.schedule();
    });
  },

  stats: function () {
    return {kept: this.kept, commits: this.commits, copies: this.copies, failures: this.failures, gapMs: this.gapMs,
            lastCopyMs: this.lastCopyMs, worstAgeMs: this.worstAgeMs, pending: this.dirty || this.syncing};
  },
};

Module.preRun = [].concat(Module.preRun || [], function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('forgeworks-saves');
  FS.syncfs(true, function (err) {
    if (err) {
      // Private windows of some browsers have no IndexedDB: the game plays, nothing is kept.
      Module.forgeworksSaves.kept = false;
      console.error('forgeworks: this browser keeps no saves for this page:', err);
      if (Module.forgeworksNotice) Module.forgeworksNotice('This browser keeps no saves here: progress ends with the page.');
    }
    removeRunDependency('forgeworks-saves');
  });
});

document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') Module.forgeworksSaves.now();
});
window.addEventListener('pagehide', function () { Module.forgeworksSaves.now(); });

Module.forgeworksRunning = false;
Module.forgeworksStarted = function () {
  Module.forgeworksRunning = true;
  if (Module.onForgeworksStarted) Module.onForgeworksStarted();
};
Module.forgeworksFailed = function (message) {
  if (Module.onForgeworksFailed) Module.onForgeworksFailed(message);
};

// The game's answers for the page and its test, as plain objects.
Module.forgeworks = {
  state: function () { return JSON.parse(ccall('forgeworks_state', 'string', [], [])); },
  prefs: function () { return JSON.parse(ccall('forgeworks_prefs', 'string', [], [])); },
  frameTimes: function () { return JSON.parse(ccall('forgeworks_frame_times', 'string', [], [])); },
  // Where a finger lands on the interface widget at `path`, in the page's CSS pixels; null when it
  // is not shown. sceneObjectPoint: the same for an object out in the scene, through the camera.
  pointOf: function (path) { return JSON.parse(ccall('forgeworks_point_of', 'string', ['string', 'number'], [path, 0])); },
  sceneObjectPoint: function (path) {
    return JSON.parse(ccall('forgeworks_point_of', 'string', ['string', 'number'], [path, 1]));
  },
  saves: function () { return Module.forgeworksSaves.stats(); },
};
