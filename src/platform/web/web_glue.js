// The page's side of the browser platform (platform/web): the canvas, the
// buttons, the waits, the storage and Web Audio. The C++ side calls these
// functions; the page calls back into it through the racetime_* exports.

var LibraryRacetime = {
  $racetime: {
    platform: 0,
    audio: 0,
    canvas: null,
    context: null,
    source: null,
    sourceContext: null,
    image: null,
    wake: null,
    timer: null,
    carFile: '',
    recordLength: 0,
    folder: '',
    storageKept: false,
    saving: null,
    // The stored files' database (IndexedDB), and the generation of each file
    // as this tab last read or saved it.
    database: null,
    generations: {},
    // The program runs in one tab at a time: the one that holds the lock.
    // `start` starts it here once the lock is had; `queued` is this tab's
    // request for the lock while it waits; `releaseLock` lets it go.
    channel: null,
    start: null,
    queued: null,
    releaseLock: null,
    running: false,
    // Another tab asked for the program: it stops at its next wait for a key
    // (a race here is run to its end and its result saved first), once the
    // screen is shown.
    handOverAsked: false,
    // The program was handed over: nothing wakes it again.
    stopped: false,
    audioContext: null,
    gain: null,
    muted: false,
    // The audio has run once (a key, a click or a tap allowed it), and
    // whether the page itself suspended it, while nothing sounds.
    audioUnlocked: false,
    audioSuspendedHere: false,
    shown: false,
    lastPointer: '',
    // The events after which a browser lets a page sound (a touch's end, not
    // its start).
    unlockEvents: ['keydown', 'mousedown', 'pointerdown', 'pointerup', 'touchend'],

    notice: function(text) {
      var line = document.getElementById('notice');
      if (line) line.textContent = text;
    },

    // Saves the storage folder to IndexedDB, one save after the other;
    // resolves to whether it worked. A file stored by another tab since this
    // one read it is not written over: the save is refused and the page says so.
    save: function() {
      var previous = racetime.saving || Promise.resolve(true);
      racetime.saving = previous.then(function() {
        return new Promise(function(resolve) {
          if (!racetime.storageKept) { resolve(false); return; }
          racetime.storeFolder(function(failure) {
            if (failure === 'newer')
              racetime.notice('The cars kept in this browser were changed in another tab: this tab\'s changes are not ' +
                              'kept. Reload the page for the cars kept.');
            else if (failure)
              racetime.notice('Saving the cars in this browser failed (' + failure + '): they last until the page is left.');
            resolve(!failure);
          });
        });
      });
      return racetime.saving;
    },

    // The stored files are entries of an IndexedDB database named by the
    // folder, keyed by path: bytes, mode, time (as Emscripten's IDBFS keeps
    // them, so the cars kept by earlier builds of the page are read as they
    // are) and a generation, one up with each save of the file.
    kStoreName: 'FILE_DATA',
    kDatabaseVersion: 21,

    // Reads the folder's stored files into the folder; `done(failure)`, with
    // no failure once the storage is there.
    loadFolder: function(done) {
      var folder = racetime.folder;
      var opening;
      try {
        opening = indexedDB.open(folder, racetime.kDatabaseVersion);
      } catch (e) {
        done(e);
        return;
      }
      opening.onupgradeneeded = function() {
        var database = opening.result;
        var store = database.objectStoreNames.contains(racetime.kStoreName)
                        ? opening.transaction.objectStore(racetime.kStoreName)
                        : database.createObjectStore(racetime.kStoreName);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      opening.onerror = function() { done(opening.error); };
      opening.onsuccess = function() {
        var database = opening.result;
        var failure = null;
        var reading = database.transaction([racetime.kStoreName], 'readonly');
        var cursor = reading.objectStore(racetime.kStoreName).openCursor(IDBKeyRange.bound(folder + '/', folder + '/\uffff'));
        cursor.onsuccess = function() {
          var entry = cursor.result;
          if (!entry) return;
          var stored = entry.value;
          // Only the folder's own files (the program makes no folders in it).
          if (entry.key.indexOf('/', folder.length + 1) < 0 && stored.contents && FS.isFile(stored.mode)) {
            try {
              FS.writeFile(entry.key, stored.contents);
            } catch (e) {
              failure = e;
              reading.abort();
              return;
            }
            racetime.generations[entry.key] = stored.generation || 0;
          }
          entry.continue();
        };
        reading.oncomplete = function() {
          racetime.database = database;
          done(null);
        };
        reading.onabort = function() { done(failure || reading.error); };
      };
    },

    // Stores the folder's files (not its dot files: the copies a write makes
    // before it puts them in place) in one transaction that first checks each
    // stored file's generation: `done(failure)`, 'newer' where another tab
    // saved a file since this one read or saved it (nothing is written then).
    storeFolder: function(done) {
      var folder = racetime.folder;
      var files = [];
      try {
        FS.readdir(folder).forEach(function(name) {
          if (name.charAt(0) === '.') return;
          var path = folder + '/' + name;
          var status = FS.stat(path);
          if (!FS.isFile(status.mode)) return;
          files.push({path: path, entry: {timestamp: status.mtime, mode: status.mode, contents: FS.readFile(path)}});
        });
      } catch (e) {
        done(e);
        return;
      }
      if (!files.length) { done(null); return; }
      var writing;
      try {
        writing = racetime.database.transaction([racetime.kStoreName], 'readwrite');
      } catch (e) {
        done(e);
        return;
      }
      var store = writing.objectStore(racetime.kStoreName);
      var newer = false;
      var left = files.length;
      files.forEach(function(file) {
        var known = racetime.generations[file.path] || 0;
        file.entry.generation = known + 1;
        var reading = store.get(file.path);
        reading.onsuccess = function() {
          var stored = reading.result;
          if (stored && (stored.generation || 0) !== known) newer = true;
          if (--left) return;
          if (newer) {
            writing.abort();
            return;
          }
          files.forEach(function(f) { store.put(f.entry, f.path); });
        };
      });
      writing.oncomplete = function() {
        files.forEach(function(file) { racetime.generations[file.path] = file.entry.generation; });
        done(null);
      };
      writing.onabort = function() { done(newer ? 'newer' : writing.error); };
    },

    // The tabs. A tab runs the program once it holds the lock; others offer
    // to take it over, and the tab that runs it lets go on being asked.
    // Their messages: 'who' (a tab that found the lock held asks who holds
    // it), 'running' (the answer, and said by a tab as it starts the
    // program), 'hand-over' (a tab asks for the program).
    kLockName: 'racetime',
    kTakeBackKey: 'racetime-take-back',

    post: function(message) {
      if (racetime.channel) racetime.channel.postMessage(message);
    },

    // Runs `start` once this tab holds the lock (at once where the browser
    // has no Web Locks: each tab then runs its own program).
    takeProgram: function(start) {
      racetime.start = start;
      var locks = navigator.locks;
      if (!locks || typeof BroadcastChannel === 'undefined' || typeof AbortController === 'undefined') {
        racetime.startHere();
        return;
      }
      racetime.channel = new BroadcastChannel('racetime');
      racetime.channel.onmessage = function(event) { racetime.heard(event.data); };
      var takeBack = false;
      try {
        takeBack = sessionStorage.getItem(racetime.kTakeBackKey) === '1';
        sessionStorage.removeItem(racetime.kTakeBackKey);
      } catch (e) {}
      locks.request(racetime.kLockName, {ifAvailable: true}, function(lock) {
        if (lock) return racetime.hold();
        if (takeBack) {
          racetime.useHere();
          return undefined;
        }
        racetime.showElsewhere('racetime is open in another tab.', 'Use it here', racetime.useHere);
        // The lock may be held by this page before a reload, about to let
        // go: this tab waits for it until a tab that runs the program says so.
        racetime.queue(false);
        racetime.post('who');
        return undefined;
      }).catch(racetime.startHere);
    },

    // Starts the program here, once.
    startHere: function() {
      var start = racetime.start;
      racetime.start = null;
      if (start) start();
    },

    // The lock is this tab's: the program starts, and the lock is held until
    // it is handed over or ends.
    hold: function() {
      if (!racetime.start) return undefined;
      racetime.running = true;
      racetime.showElsewhere(null);
      racetime.post('running');
      racetime.startHere();
      return new Promise(function(resolve) { racetime.releaseLock = resolve; });
    },

    letGo: function() {
      racetime.running = false;
      var release = racetime.releaseLock;
      racetime.releaseLock = null;
      if (release) release();
    },

    // Waits for the lock; `asked` where the user asked for the program here.
    queue: function(asked) {
      if (racetime.queued) {
        racetime.queued.asked = racetime.queued.asked || asked;
        return;
      }
      var request = {controller: new AbortController(), asked: asked};
      racetime.queued = request;
      navigator.locks.request(racetime.kLockName, {signal: request.controller.signal}, function() {
        if (racetime.queued === request) racetime.queued = null;
        return racetime.hold();
      }).catch(function() {
        if (racetime.queued === request) racetime.queued = null;
      });
    },

    useHere: function() {
      racetime.showElsewhere('racetime comes here once the other tab has saved its cars (a race there is run to its end first).',
                             'Use it here', racetime.useHere);
      racetime.queue(true);
      racetime.post('hand-over');
    },

    heard: function(message) {
      if (message === 'who') {
        if (racetime.running) racetime.post('running');
      } else if (message === 'running') {
        // Another tab runs the program: a tab waiting without being asked to
        // stops waiting, so that the lock goes to the tab that asked for it.
        var request = racetime.queued;
        if (request && !request.asked) {
          racetime.queued = null;
          request.controller.abort();
        }
      } else if (message === 'hand-over') {
        if (!racetime.running || racetime.stopped) return;
        // The program goes at its next wait for a key (racetime_page_idle);
        // one waiting now is woken to come there.
        racetime.handOverAsked = true;
        if (racetime.wake) racetime.wake();
      }
    },

    // Stops the program for good, saves the cars and lets the lock go to
    // the tab that asked for it.
    handOver: function() {
      racetime.handOverAsked = false;
      racetime.stopped = true;
      racetime.running = false;
      if (racetime.timer !== null) clearTimeout(racetime.timer);
      racetime.timer = null;
      racetime.wake = null;
      racetime.closeAudio();
      if (racetime.platform) racetime.showKeypad(false);
      racetime.enableFileButtons(false);
      racetime.showElsewhere('Saving the cars for the other tab.', null);
      racetime.save().then(function() {
        racetime.letGo();
        racetime.showElsewhere('racetime moved to another tab.', 'Take it back', function() {
          try { sessionStorage.setItem(racetime.kTakeBackKey, '1'); } catch (e) {}
          window.location.reload();
        });
      });
    },

    // The box over the picture that says where the program is, with a
    // button (or none); hidden without a text.
    showElsewhere: function(text, buttonText, action) {
      var box = document.getElementById('elsewhere');
      if (!text) {
        box.hidden = true;
        return;
      }
      document.getElementById('elsewhere-text').textContent = text;
      var button = document.getElementById('use-here');
      button.hidden = !buttonText;
      button.textContent = buttonText || '';
      button.onclick = action || null;
      box.hidden = false;
      if (buttonText) button.focus();
    },

    // Download and Load work on the program's own file: only while it runs here.
    enableFileButtons: function(enabled) {
      ['download', 'load'].forEach(function(id) { document.getElementById(id).disabled = !enabled; });
    },

    // The 640 x 200 picture's rows `firstRow` on (all of them by default)
    // onto the canvas, a whole number of its pixels for each.
    redraw: function(firstRow, rows) {
      if (firstRow === undefined) {
        firstRow = 0;
        rows = 200;
      }
      var canvas = racetime.canvas;
      var scale = canvas.height / 200;
      racetime.context.imageSmoothingEnabled = false;
      racetime.context.drawImage(racetime.source, 0, firstRow, 640, rows, 0, firstRow * scale, canvas.width, rows * scale);
    },

    toggleFullscreen: function() {
      var app = document.getElementById('app');
      if (document.fullscreenElement) document.exitFullscreen();
      else if (app.requestFullscreen) app.requestFullscreen().catch(function() {});
      racetime.canvas.focus();
    },

    // A key of the keypad (or a tap on the picture), named as a key-down's
    // KeyboardEvent.key names it: it takes the keyboard's path.
    pressKey: function(key) {
      if (!racetime.platform || racetime.stopped) return;
      var top = stackSave();
      try {
        _racetime_page_key(racetime.platform, allocateUTF8OnStack(key));
      } finally {
        stackRestore(top);
      }
    },

    showKeypad: function(shown) {
      document.getElementById('keypad').hidden = !shown;
      document.getElementById('app').classList.toggle('keypad-shown', shown);
      document.getElementById('keys').setAttribute('aria-pressed', shown ? 'true' : 'false');
    },

    keypadShown: function() { return !document.getElementById('keypad').hidden; },

    // Each key is sent once as it goes down (a long press repeats nothing)
    // and shows that it is down until it is let go. A button worked by the
    // keyboard or a screen reader gives a click without a pointer going down.
    openKeypad: function() {
      var keypad = document.getElementById('keypad');
      var pointerPressed = null;
      keypad.querySelectorAll('button').forEach(function(button) {
        var up = function() { button.classList.remove('down'); };
        button.addEventListener('pointerdown', function(event) {
          if (!event.isPrimary && event.pointerType === 'mouse') return;
          // Keeps the focus on the picture, where the keyboard's keys go.
          event.preventDefault();
          button.classList.add('down');
          pointerPressed = button;
          racetime.pressKey(button.dataset.key);
        });
        ['pointerup', 'pointercancel', 'pointerleave'].forEach(function(type) { button.addEventListener(type, up); });
        button.addEventListener('click', function() {
          if (pointerPressed === button) { pointerPressed = null; return; }
          racetime.pressKey(button.dataset.key);
        });
      });
      keypad.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      document.getElementById('keys').addEventListener('click', function() {
        racetime.showKeypad(!racetime.keypadShown());
        racetime.canvas.focus();
      });
      racetime.showKeypad(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
    },

    carFilePath: function() { return racetime.folder + '/' + racetime.carFile; },

    download: function() {
      var bytes;
      try {
        bytes = FS.readFile(racetime.carFilePath());
      } catch (e) {
        racetime.notice('There is no ' + racetime.carFile + ' yet.');
        return;
      }
      var url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      var link = document.createElement('a');
      link.href = url;
      link.download = racetime.carFile;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
      racetime.canvas.focus();
    },

    // A car file from the user's disk takes the place of the one kept here,
    // whole, and the page starts again over it. The program reads any file
    // as whole records of the record length; one with none would leave no car.
    load: function(file) {
      file.arrayBuffer().then(function(buffer) {
        var length = racetime.recordLength;
        var cars = Math.floor(buffer.byteLength / length);
        var rest = buffer.byteLength % length;
        if (cars === 0) {
          racetime.notice(file.name + ' holds no whole car (a car is ' + length + ' bytes): the cars are kept as they were.');
          return;
        }
        var kept = 0;
        try { kept = Math.floor(FS.stat(racetime.carFilePath()).size / length); } catch (e) {}
        var question = 'Replace the ' + kept + ' cars kept in this browser with the ' + cars + ' cars of ' + file.name + '?';
        if (rest) question += ' Its last ' + rest + ' bytes are no whole car; the program leaves them unread.';
        if (!window.confirm(question)) return;
        var path = racetime.carFilePath();
        var copy = racetime.folder + '/.' + racetime.carFile + '.load.tmp';
        try {
          FS.writeFile(copy, new Uint8Array(buffer));
          FS.rename(copy, path);
        } catch (e) {
          try { FS.unlink(copy); } catch (ignored) {}
          racetime.notice('Loading ' + file.name + ' failed (' + e + '): the cars are kept as they were.');
          return;
        }
        racetime.save().then(function(saved) {
          if (saved || !racetime.storageKept) window.location.reload();
        });
      }, function(error) {
        racetime.notice('Reading ' + file.name + ' failed (' + error + ').');
      });
    },

    // On a key, a click or a tap (the browser allows sound from then on).
    unlockAudio: function() {
      if (!racetime.audio) return;
      if (racetime.audioContext && racetime.audioContext.state === 'closed') racetime.audioContext = null;
      if (!racetime.audioContext) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        var context;
        try { context = new Context(); } catch (e) { return; }
        var node = context.createScriptProcessor(2048, 0, 1);
        var gain = context.createGain();
        gain.gain.value = racetime.muted ? 0 : 1;
        node.onaudioprocess = function(event) {
          var out = event.outputBuffer.getChannelData(0);
          var samples = racetime.audio ? _racetime_audio_render(racetime.audio, out.length, context.sampleRate) : 0;
          if (samples) {
            out.set(HEAPF32.subarray(samples >> 2, (samples >> 2) + out.length));
          } else {
            out.fill(0);
            // (Not a context closed meanwhile: the program ended, or went to
            // another tab.)
            if (!racetime.audio || context.state === 'closed') return;
            racetime.audioSuspendedHere = true;
            context.suspend().catch(function() {});
          }
        };
        // The browser may take the audio away for a while (a call): the
        // tones it held go on on the clock. (A page in the background whose
        // audio was suspended gets it back as it comes back.)
        context.onstatechange = function() {
          if (context.state === 'running') racetime.audioUnlocked = true;
          else if ((context.state === 'interrupted' || context.state === 'closed') && racetime.audio)
            _racetime_audio_stopped(racetime.audio);
        };
        node.connect(gain);
        gain.connect(context.destination);
        racetime.audioContext = context;
        racetime.audioNode = node;
        racetime.gain = gain;
      }
      racetime.resumeAudio(racetime.audioContext);
    },

    // Resolves once the audio runs (or at once, where it cannot resume).
    resumeAudio: function(context) {
      if (context.state !== 'suspended' && context.state !== 'interrupted') return Promise.resolve();
      racetime.audioSuspendedHere = false;
      var resumed = context.resume();
      if (!resumed || !resumed.catch) return Promise.resolve();
      return resumed.catch(function() {});
    },

    // A page back from the background: the audio the browser took away comes
    // back; audio the page suspended itself waits for the next tones.
    resumeTakenAudio: function() {
      var context = racetime.audioContext;
      if (context && racetime.audioUnlocked && !racetime.audioSuspendedHere) racetime.resumeAudio(context);
    },

    closeAudio: function() {
      racetime.audio = 0;
      racetime.unlockEvents.forEach(function(type) {
        document.removeEventListener(type, racetime.unlockAudio, true);
      });
      if (racetime.audioContext) racetime.audioContext.close();
      racetime.audioContext = null;
      racetime.gain = null;
    },

    showMuted: function() {
      var button = document.getElementById('mute');
      if (button) button.textContent = racetime.muted ? 'Sound on' : 'Mute';
      if (racetime.gain) racetime.gain.gain.value = racetime.muted ? 0 : 1;
    },
  },

  racetime_page_open__deps: ['$racetime'],
  racetime_page_open: function(platform, recordLength) {
    racetime.platform = platform;
    racetime.recordLength = recordLength;
    var canvas = document.getElementById('screen');
    racetime.canvas = canvas;
    racetime.context = canvas.getContext('2d', {alpha: false});
    racetime.source = document.createElement('canvas');
    racetime.source.width = 640;
    racetime.source.height = 200;
    racetime.sourceContext = racetime.source.getContext('2d', {alpha: false});
    racetime.image = racetime.sourceContext.createImageData(640, 200);

    var frame = document.getElementById('frame');
    var resized = function() {
      if (!racetime.platform) return;
      var box = frame.getBoundingClientRect();
      _racetime_frame_resized(racetime.platform, box.width, box.height, window.devicePixelRatio || 1);
    };
    if (window.ResizeObserver) new ResizeObserver(resized).observe(frame);
    window.addEventListener('resize', resized);
    resized();

    // Every key belongs to the picture while it has the focus; a click or a
    // touch gives it back (the window first, for a page in a frame).
    var focus = function() {
      window.focus();
      canvas.focus({preventScroll: true});
    };
    canvas.addEventListener('mousedown', focus);
    canvas.addEventListener('touchstart', focus, {passive: true});
    // A tap on the picture is any key (a click too, while the keypad shows);
    // a double tap is two keys, not full screen.
    canvas.addEventListener('pointerdown', function(event) {
      racetime.lastPointer = event.pointerType;
      if (!event.isPrimary) return;
      if (event.pointerType === 'touch' || event.pointerType === 'pen' || racetime.keypadShown()) racetime.pressKey(' ');
    });
    canvas.addEventListener('contextmenu', function(event) {
      if (racetime.lastPointer !== 'mouse') event.preventDefault();
    });
    canvas.addEventListener('dblclick', function() {
      if (racetime.lastPointer === 'mouse' && !racetime.keypadShown()) racetime.toggleFullscreen();
    });
    // The keypad is out of the way while the keyboard is used.
    canvas.addEventListener('keydown', function(event) {
      if (event.isTrusted && racetime.keypadShown()) racetime.showKeypad(false);
    });
    racetime.openKeypad();
    racetime.enableFileButtons(true);
    document.getElementById('fullscreen').addEventListener('click', racetime.toggleFullscreen);
    document.getElementById('download').addEventListener('click', racetime.download);
    var chooser = document.getElementById('load-file');
    document.getElementById('load').addEventListener('click', function() { chooser.click(); });
    chooser.addEventListener('change', function() {
      if (chooser.files.length) racetime.load(chooser.files[0]);
      chooser.value = '';
      canvas.focus();
    });
    document.getElementById('mute').addEventListener('click', function() {
      racetime.muted = !racetime.muted;
      try { localStorage.setItem('racetime-muted', racetime.muted ? '1' : '0'); } catch (e) {}
      racetime.showMuted();
      canvas.focus();
    });
    focus();
  },

  racetime_page_show__deps: ['$racetime'],
  // The rows that changed, of the picture's RGBA bytes at `rgba`.
  racetime_page_show: function(rgba, firstRow, rows) {
    var start = firstRow * 640 * 4;
    var end = start + rows * 640 * 4;
    racetime.image.data.set(HEAPU8.subarray(rgba + start, rgba + end), start);
    racetime.sourceContext.putImageData(racetime.image, 0, 0, 0, firstRow, 640, rows);
    racetime.redraw(firstRow, rows);
    if (!racetime.shown) {
      racetime.shown = true;
      racetime.canvas.dataset.firstPictureMs = performance.now().toFixed(1);
      // The page's files are kept for visits without a network
      // (racetime-sw.js); fetched again once the first picture is up, so
      // as not to hold it up.
      if ('serviceWorker' in navigator) navigator.serviceWorker.register('racetime-sw.js').catch(function() {});
    }
  },

  racetime_page_layout__deps: ['$racetime'],
  racetime_page_layout: function(canvasWidth, canvasHeight, left, top, width, height) {
    var canvas = racetime.canvas;
    if (canvas.width !== canvasWidth || canvas.height !== canvasHeight) {
      canvas.width = canvasWidth;
      canvas.height = canvasHeight;
    }
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    racetime.redraw();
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

  racetime_page_ended__deps: ['$racetime'],
  racetime_page_ended: function() {
    racetime.notice('racetime has ended: reload the page to start it again.');
    // Another tab may run it now.
    (racetime.saving || Promise.resolve()).then(racetime.letGo);
  },

  // The platform is gone: nothing calls it any more.
  racetime_page_close__deps: ['$racetime'],
  racetime_page_close: function() {
    racetime.platform = 0;
  },

  racetime_page_mirror__deps: ['$racetime'],
  racetime_page_mirror: function(text, prompt) {
    document.getElementById('mirror').textContent = UTF8ToString(text);
    var line = UTF8ToString(prompt);
    var region = document.getElementById('prompt');
    if (region.textContent !== line) region.textContent = line;
  },

  racetime_storage_open__deps: ['$racetime', '$Asyncify', '$FS'],
  racetime_storage_open: function(folder, carFileName) {
    racetime.carFile = UTF8ToString(carFileName);
    return Asyncify.handleSleep(function(wakeUp) {
      var path = UTF8ToString(folder);
      racetime.folder = path;
      try { FS.mkdir(path); } catch (e) {}
      racetime.takeProgram(function() {
        var without = function(why) {
          racetime.notice('This browser keeps no files for the page (' + why + '): the cars last until the page is left.');
          wakeUp(0);
        };
        if (typeof indexedDB === 'undefined') { without('no IndexedDB'); return; }
        racetime.loadFolder(function(failure) {
          if (failure) { without(failure); return; }
          racetime.storageKept = true;
          wakeUp(1);
        });
      });
    });
  },

  // At a wait for a key with the screen shown: where another tab has asked
  // for the program, this tab saves, lets go of it and stops here for good
  // (taking it back starts the page again).
  racetime_page_idle__deps: ['$racetime', '$Asyncify'],
  racetime_page_idle: function() {
    if (!racetime.handOverAsked) return;
    return Asyncify.handleSleep(function() { racetime.handOver(); });
  },

  racetime_storage_save__deps: ['$racetime', '$Asyncify'],
  racetime_storage_save: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      racetime.save().then(function() { wakeUp(); });
    });
  },

  racetime_audio_open__deps: ['$racetime'],
  racetime_audio_open: function(platform) {
    racetime.audio = platform;
    try { racetime.muted = localStorage.getItem('racetime-muted') === '1'; } catch (e) {}
    racetime.showMuted();
    racetime.unlockEvents.forEach(function(type) {
      document.addEventListener(type, racetime.unlockAudio, true);
    });
    // A page back from the background gets its audio back.
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'visible') racetime.resumeTakenAudio();
    });
    window.addEventListener('pageshow', racetime.resumeTakenAudio);
  },

  racetime_audio_resume__deps: ['$racetime'],
  racetime_audio_resume: function() {
    var context = racetime.audioContext;
    if (!context || context.state === 'closed') return 0;
    racetime.resumeAudio(context);
    return 1;
  },

  racetime_audio_close__deps: ['$racetime'],
  racetime_audio_close: function() {
    racetime.closeAudio();
  },
};

mergeInto(LibraryManager.library, LibraryRacetime);
