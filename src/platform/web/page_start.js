// The page's start and the program's waits: the side of the browser
// platform (platform/web) that the C++ side calls into, and that starts the
// other parts of the page (page_*.js). The page calls back into the program
// through the racetime_* exports.
// Each part is a JavaScript library of the link (web.cmake) that adds its
// state and functions to the page's one object, `racetime`, where the parts
// find each other's; the page's tests look into it too.

mergeInto(LibraryManager.library, {
  // The page's one object, which each of its parts adds to.
  $racetime: Object.assign(LibraryManager.library.$racetime || {}, {
    platform: 0,
    wake: null,
    timer: null,
    // The program has ended (the page stays).
    ended: false,

    notice: function(text) {
      var line = document.getElementById('notice');
      if (line) line.textContent = text;
    },

    // Saves `blob` as a download named `name`.
    saveFile: function(blob, name) {
      var url = URL.createObjectURL(blob);
      var link = document.createElement('a');
      link.href = url;
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
    },

    // Stops the program for good at a wait for a key (its screen shown, its
    // results saved as they were written), saying `saying` over the picture
    // meanwhile; saves the cars, lets the lock go, then `then()`.
    stopProgram: function(saying, then) {
      racetime.stopped = true;
      racetime.running = false;
      if (racetime.timer !== null) clearTimeout(racetime.timer);
      racetime.timer = null;
      racetime.wake = null;
      racetime.closeAudio();
      if (racetime.platform) racetime.showKeypad(false);
      racetime.enableFileButtons(false);
      racetime.showElsewhere(saying, null);
      racetime.save().then(function() {
        racetime.letGo();
        then();
      });
    },

    // As the script loads, while the module is fetched and compiled: the
    // keypad, the buttons and hints the browser allows, and the lock the
    // program needs before it starts, so that the first picture waits for
    // none of them.
    openPage: function() {
      racetime.openKeypad();
      racetime.offerFullscreen();
      racetime.offerTurnHint();
      racetime.programHere = new Promise(racetime.takeProgram);
    },
  }),

  racetime_page_open__deps: ['$racetime'],
  racetime_page_open: function(platform, recordLength) {
    racetime.platform = platform;
    racetime.recordLength = recordLength;
    var canvas = racetime.openPicture();

    // Every key belongs to the picture while it has the focus; a click or a
    // touch gives it back (the window first, for a page in a frame).
    var focus = function() {
      window.focus();
      canvas.focus({preventScroll: true});
    };
    canvas.addEventListener('mousedown', focus);
    canvas.addEventListener('touchstart', focus, {passive: true});
    racetime.openPictureKeys(canvas);
    racetime.enableFileButtons(true);
    document.getElementById('fullscreen').addEventListener('click', racetime.toggleFullscreen);
    racetime.openFileButtons(canvas);
    racetime.openMuteButton(canvas);
    racetime.openShareButtons();
    focus();
  },

  racetime_page_wait__deps: ['$racetime', '$Asyncify'],
  racetime_page_wait: function(timeoutMillis) {
    return Asyncify.handleSleep(function(wakeUp) {
      var wake = function() {
        if (racetime.wake !== wake) return;
        if (racetime.timer !== null) clearTimeout(racetime.timer);
        racetime.timer = null;
        racetime.wake = null;
        wakeUp();
      };
      racetime.wake = wake;
      if (timeoutMillis >= 0) racetime.timer = setTimeout(wake, timeoutMillis);
    });
  },

  // Called from inside a key-down handler: the program goes on once the
  // handler has returned.
  racetime_page_wake__deps: ['$racetime'],
  racetime_page_wake: function() {
    var wake = racetime.wake;
    if (wake) Promise.resolve().then(wake);
  },

  // At a wait for a key with the screen shown: where another tab has asked
  // for the program, this tab saves, lets go of it and stops here for good
  // (taking it back starts the page again); where the user asked for the new
  // version, the page saves and reloads into it.
  racetime_page_idle__deps: ['$racetime', '$Asyncify'],
  racetime_page_idle: function() {
    if (racetime.handOverAsked) return Asyncify.handleSleep(function() { racetime.handOver(); });
    if (racetime.updateAsked) return Asyncify.handleSleep(function() { racetime.takeUpdate(); });
  },

  // The program ended (menu key E), or ended after the report of a run-time
  // error.
  racetime_page_ended__deps: ['$racetime'],
  racetime_page_ended: function(afterError) {
    racetime.ended = true;
    racetime.notice(afterError ? 'racetime stopped after a run-time error (its report is on the screen): reload the ' +
                                 'page to start it again. ' + racetime.carsKeptText()
                               : 'racetime has ended: reload the page to start it again.');
    // Another tab may run it now.
    (racetime.saving || Promise.resolve()).then(racetime.letGo);
    // A new version waits for nothing now.
    if (racetime.updateAsked) racetime.takeUpdate();
  },

  // The platform is gone: nothing calls it any more.
  racetime_page_close__deps: ['$racetime'],
  racetime_page_close: function() {
    racetime.platform = 0;
  },
});

LibraryManager.library.$racetime__postset = 'racetime.openPage();';
