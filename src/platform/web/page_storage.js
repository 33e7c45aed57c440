// The page's stored files: the car file kept in the browser's storage
// (IndexedDB), saved after every finished write, and the Download and Load
// buttons that take it out and put another in its place.

mergeInto(LibraryManager.library, {
  // The page's one object, which each of its parts adds to.
  $racetime: Object.assign(LibraryManager.library.$racetime || {}, {
    carFile: '',
    recordLength: 0,
    folder: '',
    // The stored files were read (and are saved after each write), or the
    // browser keeps none for the page.
    storageKept: false,
    storageLacking: false,
    saving: null,
    // The stored files' database (IndexedDB), and the generation of each file
    // as this tab last read or saved it.
    database: null,
    generations: {},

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

    // Download and Load work on the program's own file: only while it runs here.
    enableFileButtons: function(enabled) {
      ['download', 'load'].forEach(function(id) { document.getElementById(id).disabled = !enabled; });
    },

    carFilePath: function() { return racetime.folder + '/' + racetime.carFile; },

    // Whether the cars are safe after the page failed or the program
    // stopped, in words.
    carsKeptText: function() {
      if (racetime.storageKept)
        return 'The cars kept in this browser are safe: each race\'s result was saved as it was written.';
      if (racetime.storageLacking) return 'This browser keeps no files for the page: the cars of this visit are lost.';
      return 'The cars kept in this browser are safe: nothing was changed.';
    },

    download: function() {
      var bytes;
      try {
        bytes = FS.readFile(racetime.carFilePath());
      } catch (e) {
        racetime.notice('There is no ' + racetime.carFile + ' yet.');
        return;
      }
      racetime.saveFile(new Blob([bytes], {type: 'application/octet-stream'}), racetime.carFile);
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

    // The Download and Load buttons, once the program runs here.
    openFileButtons: function(canvas) {
      document.getElementById('download').addEventListener('click', racetime.download);
      var chooser = document.getElementById('load-file');
      document.getElementById('load').addEventListener('click', function() { chooser.click(); });
      chooser.addEventListener('change', function() {
        if (chooser.files.length) racetime.load(chooser.files[0]);
        chooser.value = '';
        canvas.focus();
      });
    },
  }),

  racetime_storage_open__deps: ['$racetime', '$Asyncify', '$FS'],
  racetime_storage_open: function(folder, carFileName) {
    racetime.carFile = UTF8ToString(carFileName);
    return Asyncify.handleSleep(function(wakeUp) {
      var path = UTF8ToString(folder);
      racetime.folder = path;
      try { FS.mkdir(path); } catch (e) {}
      racetime.programHere.then(function() {
        var without = function(why) {
          racetime.storageLacking = true;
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

  racetime_storage_save__deps: ['$racetime', '$Asyncify'],
  racetime_storage_save: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      racetime.save().then(function() { wakeUp(); });
    });
  },
});
