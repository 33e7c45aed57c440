// The page's pictures to keep: the Share race button, which shares the GIF
// of the race run last (recorded by the program, race_recording.h) as a file
// where the browser shares files (phones), or else downloads it; and the Save
// picture button, which saves the screen as a PNG as Print Screen does in the
// window.

mergeInto(LibraryManager.library, {
  $racetime: Object.assign(LibraryManager.library.$racetime || {}, {
    // The GIF of the race run last, and its file's name (from the race's start).
    raceGif: null,
    raceGifName: '',
    raceStart: null,

    // "racetime-20240131-235959" + `extension`, of a moment in local time.
    stampedName: function(moment, extension) {
      var two = function(n) { return (n < 10 ? '0' : '') + n; };
      return 'racetime-' + moment.getFullYear() + two(moment.getMonth() + 1) + two(moment.getDate()) + '-' +
             two(moment.getHours()) + two(moment.getMinutes()) + two(moment.getSeconds()) + extension;
    },

    // Shares the race's GIF as a file where the browser can, or else
    // downloads it.
    shareRace: function() {
      var gif = racetime.raceGif;
      if (!gif) return;
      var file = null;
      try {
        file = new File([gif], racetime.raceGifName, {type: 'image/gif'});
      } catch (e) {}
      if (file && navigator.canShare && navigator.share && navigator.canShare({files: [file]})) {
        navigator.share({files: [file], title: 'racetime'}).catch(function(error) {
          // Put away by the user: nothing to say.
          if (error && error.name === 'AbortError') return;
          racetime.saveFile(gif, racetime.raceGifName);
        });
      } else {
        racetime.saveFile(gif, racetime.raceGifName);
      }
      racetime.canvas.focus();
    },

    // The screen as it is shown: 640 x 200, the palette's colours.
    savePicture: function() {
      var name = racetime.stampedName(new Date(), '.png');
      racetime.source.toBlob(function(png) {
        if (png) racetime.saveFile(png, name);
        else racetime.notice('The picture could not be made.');
      }, 'image/png');
      racetime.canvas.focus();
    },

    openShareButtons: function() {
      document.getElementById('share').addEventListener('click', racetime.shareRace);
      var save = document.getElementById('save-picture');
      save.addEventListener('click', racetime.savePicture);
      save.disabled = false;
    },
  }),

  // A race starts: the GIF of the one before is let go.
  racetime_page_race_started__deps: ['$racetime'],
  racetime_page_race_started: function() {
    racetime.raceGif = null;
    racetime.raceStart = new Date();
    document.getElementById('share').hidden = true;
  },

  // The race's GIF, `length` bytes at `gif`: copied, for the program lets
  // go of its own.
  racetime_page_race_recorded__deps: ['$racetime'],
  racetime_page_race_recorded: function(gif, length) {
    racetime.raceGif = new Blob([HEAPU8.slice(gif, gif + length)], {type: 'image/gif'});
    racetime.raceGifName = racetime.stampedName(racetime.raceStart || new Date(), '.gif');
    document.getElementById('share').hidden = false;
  },

  racetime_page_race_lost__deps: ['$racetime'],
  racetime_page_race_lost: function(reason) {
    racetime.raceGif = null;
    document.getElementById('share').hidden = true;
    racetime.notice('This race cannot be shared: ' + UTF8ToString(reason) + '.');
  },
});
