// What the page's tests share: headless runs of the same keys, the canvas
// compared with their shots, the text mirror with their text shots, the
// start of a race in the same clock tick as a headless race's, axe-core's
// look at the page, and the pictures the page gives (its race's GIF, read
// back with giflib by gif_frames).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

// The clock tick, 65536 / 1193180 s, in milliseconds.
const kTickMillis = 65536000 / 1193180;
// The race's first pass comes this long after its start key (the countdown's
// two pauses of 550 ms).
const kCountdownMillis = 1100;
// The start key of a headless race is pressed in this virtual second, after
// the title and the keys before it.
const kHeadlessStartSecond = 20;
// Where in its tick the page's first pass is aimed at (a fifth of the way).
const kFirstPassPhase = 0.2;
// The race clock's line, "Clock ####.##" at row 16, columns 5 to 17.
const kRaceClockLine = [32, 120, 135, 127];
// The continue prompt's place (row 15 from column 5), where the finish shows
// that the race is over.
const kContinuePrompt = [32, 112, 247, 119];

// The prompt lines the page gives screen readers.
const kMenuPrompt = '[S]elect car [M]ore cars [T]oggle sound [H]elp [L]enght [E]xit';
const kStartPrompt = 'PRESS ANY KEY TO START RACE';
const kContinuePromptLine = 'PRESS ANY KEY TO CONTINUE';

function fail(message) {
  console.error('FAIL: ' + message);
  process.exit(1);
}

const sleep = millis => new Promise(resolve => setTimeout(resolve, millis));

function launch(work, profile, extraArgs = []) {
  const args = ['--disable-gpu', '--window-size=1280,1100', '--mute-audio', ...extraArgs];
  // Chromium's sandbox refuses to run as root; for anyone else it stays.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.RACETIME_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    userDataDir: path.join(work, profile),
  });
}

// `page` at `viewport`, keeping the errors it reports for
// expectNoPageErrors, and accepting its dialogs.
async function preparePage(page, viewport) {
  await page.setViewport(viewport);
  page.racetimeErrors = [];
  page.on('pageerror', error => page.racetimeErrors.push(error.message));
  page.on('dialog', dialog => dialog.accept());
  return page;
}

const newPage = async (browser, viewport) => preparePage(await browser.newPage(), viewport);

function expectNoPageErrors(page, name) {
  if (page.racetimeErrors.length) fail(`${name}: the page reported errors: ${page.racetimeErrors.join('; ')}`);
}

// Runs the racetime binary headless in a folder of its own under `work`, over
// a copy of `carFile` when one is given: the folder, and the paths of the
// shots (picture and text) at an idle point.
function headlessRun(binary, work, name, keys, {startTime, carFile} = {}) {
  const folder = path.join(work, name);
  fs.mkdirSync(folder, {recursive: true});
  if (carFile) fs.copyFileSync(carFile, path.join(folder, 'CARS.REF'));
  const args = ['--headless', '--shots', 'shots'];
  if (keys) args.push('--keys', keys);
  if (startTime) args.push('--start-time', startTime);
  execFileSync(binary, args, {cwd: folder, stdio: 'inherit'});
  const shotPath = (number, suffix) => path.join(folder, 'shots', String(number).padStart(3, '0') + suffix);
  return {folder, shot: number => shotPath(number, '.png'), text: number => shotPath(number, '.txt'),
          cars: path.join(folder, 'CARS.REF')};
}

// A picture (a PNG file, or a data URL already) as a data URL.
const dataUrlOf = picture => picture.startsWith('data:') ? picture
                                                        : 'data:image/png;base64,' + fs.readFileSync(picture).toString('base64');

// Gives the page window.racetimePixelsOf(url): the RGBA pixels of the
// 640 x 200 picture at a data URL, or null for a picture of another size.
async function withPictureReader(page) {
  await page.evaluate(() => {
    window.racetimePixelsOf = window.racetimePixelsOf || (async url => {
      const image = new Image();
      image.src = url;
      await image.decode();
      if (image.width !== 640 || image.height !== 200) return null;
      const canvas = document.createElement('canvas');
      canvas.width = 640;
      canvas.height = 200;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, 640, 200).data;
    });
  });
}

// The number of pixels where the two 640 x 200 pictures (PNG files, or data
// URLs) differ, within `region` and outside the `exclude` regions, as in
// differingPixels; -1 where either is of another size.
async function differingPictures(page, first, second, {exclude = [], region = [0, 0, 639, 199]} = {}) {
  await withPictureReader(page);
  return page.evaluate(async (urls, exclude, region) => {
    const pixels = await Promise.all(urls.map(window.racetimePixelsOf));
    if (!pixels[0] || !pixels[1]) return -1;
    const [rx0, ry0, rx1, ry1] = region;
    let differing = 0;
    for (let y = ry0; y <= ry1; ++y) {
      for (let x = rx0; x <= rx1; ++x) {
        if (exclude.some(([x0, y0, x1, y1]) => x >= x0 && x <= x1 && y >= y0 && y <= y1)) continue;
        const i = (y * 640 + x) * 4;
        if (pixels[0][i] !== pixels[1][i] || pixels[0][i + 1] !== pixels[1][i + 1] || pixels[0][i + 2] !== pixels[1][i + 2])
          ++differing;
      }
    }
    return differing;
  }, [dataUrlOf(first), dataUrlOf(second)], exclude, region);
}

// The number of pixels where the canvas, at the centres of its 640 x 200
// blocks, differs from the shot, within `region` [x0, y0, x1, y1] (end pixels
// included; the whole screen by default) and outside the `exclude` regions.
async function differingPixels(page, shotPath, {exclude = [], region = [0, 0, 639, 199]} = {}) {
  await withPictureReader(page);
  return page.evaluate(async (png, exclude, region) => {
    const [rx0, ry0, rx1, ry1] = region;
    const screen = document.getElementById('screen');
    const fx = screen.width / 640, fy = screen.height / 200;
    const left = Math.floor(rx0 * fx), top = Math.floor(ry0 * fy);
    const width = Math.floor((rx1 + 1) * fx) - left, height = Math.floor((ry1 + 1) * fy) - top;
    const shown = screen.getContext('2d').getImageData(left, top, width, height).data;
    const expected = await window.racetimePixelsOf(png);
    let differing = 0;
    for (let y = ry0; y <= ry1; ++y) {
      for (let x = rx0; x <= rx1; ++x) {
        if (exclude.some(([x0, y0, x1, y1]) => x >= x0 && x <= x1 && y >= y0 && y <= y1)) continue;
        const s = ((Math.floor(y * fy + fy / 2) - top) * width + Math.floor(x * fx + fx / 2) - left) * 4;
        const e = (y * 640 + x) * 4;
        if (shown[s] !== expected[e] || shown[s + 1] !== expected[e + 1] || shown[s + 2] !== expected[e + 2]) ++differing;
      }
    }
    return differing;
  }, dataUrlOf(shotPath), exclude, region);
}

// Waits until the canvas shows the shot (the keys are read as the program
// comes to them), within `region` (the whole screen by default). With
// `until`, only that region is looked at while waiting (a light look that
// does not hold up a race), then the whole `region`.
async function expectShot(page, name, shotPath, {exclude = [], region, until, seconds = 10} = {}) {
  let differing = -1;
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    if (!until || (await differingPixels(page, shotPath, {region: until})) === 0) {
      differing = await differingPixels(page, shotPath, {exclude, region});
      if (differing === 0) return;
    }
    await sleep(until ? 250 : 100);
  }
  const keep = fs.mkdtempSync(path.join(os.tmpdir(), 'racetime-web-'));
  await page.screenshot({path: path.join(keep, 'page.png')});
  fs.copyFileSync(shotPath, path.join(keep, 'expected.png'));
  fail(`${name}: the canvas differs from the headless shot in ${differing} pixels; pictures in ${keep}`);
}

// The font's "?" (tests/e2e/web_page.sh names the font file), as 8 rows of
// 8 lit or unlit pixels.
let questionMarkGlyph = null;
function questionMark() {
  if (!questionMarkGlyph) {
    const font = fs.readFileSync(process.env.RACETIME_FONT, 'utf8').split('\n');
    const at = font.indexOf('@ 3F');
    if (at < 0) fail(`no "?" in the font ${process.env.RACETIME_FONT}`);
    questionMarkGlyph = font.slice(at + 1, at + 9).map(row => row.trim());
  }
  return questionMarkGlyph;
}

// The page's text mirror of a headless shot: its text (`textPath`) with each
// "?" that the screen (`pngPath`) does not show as a "?" (a cell matching no
// glyph) a blank, each row's runs of blanks one blank and its ends trimmed,
// rows left empty left out. The rows as {text, row}.
async function readerRows(page, textPath, pngPath) {
  const rows = fs.readFileSync(textPath, 'utf8').split('\n').slice(0, 25).map(row => Array.from(row));
  const questions = [];
  rows.forEach((cells, row) => cells.forEach((cell, column) => { if (cell === '?') questions.push([row, column]); }));
  await withPictureReader(page);
  const shown = await page.evaluate(async (png, questions, glyph) => {
    const pixels = await window.racetimePixelsOf(png);
    const lit = (x, y) => { const i = (y * 640 + x) * 4; return pixels[i] || pixels[i + 1] || pixels[i + 2]; };
    return questions.map(([row, column]) => glyph.every(
        (line, y) => [...line].every((pixel, x) => (pixel === '#') === Boolean(lit(column * 8 + x, row * 8 + y)))));
  }, dataUrlOf(pngPath), questions, questionMark());
  questions.forEach(([row, column], i) => { if (!shown[i]) rows[row][column] = ' '; });
  return rows.map((cells, row) => ({text: cells.join('').split(' ').filter(word => word).join(' '), row: row + 1}))
      .filter(row => row.text);
}

// Waits until the page's text mirror holds the text shot as readerRows reads
// it (the rows in `excludeRows` compared in number only) and its live region
// the prompt line `prompt`.
async function expectMirror(page, name, textPath, prompt, {excludeRows = []} = {}) {
  const expected = await readerRows(page, textPath, textPath.replace(/\.txt$/, '.png'));
  const matches = text => {
    const lines = text.split('\n');
    return lines.pop() === '' && lines.length === expected.length &&
           lines.every((line, i) => excludeRows.includes(expected[i].row) || line === expected[i].text);
  };
  let seen = {};
  const deadline = Date.now() + 10000;
  while (Date.now() < deadline) {
    seen = await page.evaluate(() => ({
      text: document.getElementById('mirror').textContent,
      prompt: document.getElementById('prompt').textContent,
    }));
    if (matches(seen.text) && seen.prompt === prompt) return;
    await sleep(100);
  }
  if (!matches(seen.text))
    fail(`${name}: the text mirror is not the headless text shot ${textPath} read with blanks for the cells that ` +
         `show no character; it holds:\n${seen.text}\nnot:\n${expected.map(row => row.text).join('\n')}`);
  fail(`${name}: the live region says "${seen.prompt}", not "${prompt}"`);
}

// axe-core (tests/e2e/web/package.json) finds no violation on the page as
// it is.
async function expectNoAxeViolations(page, name) {
  if (!(await page.evaluate(() => typeof axe !== 'undefined')))
    await page.addScriptTag({content: fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8')});
  const violations = await page.evaluate(async () => {
    const results = await axe.run(document, {resultTypes: ['violations']});
    return results.violations.map(v => `${v.id} (${v.help}): ${v.nodes.map(n => n.target.join(' ')).join(', ')}`);
  });
  if (violations.length) fail(`${name}: axe-core finds ${violations.join('; ')}`);
}

// A race's GIF read back with giflib (gif_frames, named by
// RACETIME_GIF_FRAMES): its size, frames and length in hundredths, its colours
// the palette's, and its first and last pictures as 640 x 200 PNG files.
function readGif(gifPath) {
  const first = gifPath.replace(/\.gif$/, '-first.png');
  const last = gifPath.replace(/\.gif$/, '-last.png');
  let line;
  try {
    line = execFileSync(process.env.RACETIME_GIF_FRAMES, [gifPath, '--first', first, '--last', last]).toString();
  } catch (error) {
    fail(`${gifPath} is no GIF of the program's pictures: ${error.stderr || error}`);
  }
  const [size, frames, hundredths] = line.trim().split(' ');
  return {size, frames: Number(frames), hundredths: Number(hundredths), first, last};
}

// Types each step's keys, then waits for the headless run's shot of the
// step and its text, with the prompt line said (and with `axe`, asks
// axe-core).
async function runKeySteps(page, steps, headless) {
  for (const step of steps) {
    for (const key of step.keys) await page.keyboard.press(key);
    await expectShot(page, step.name, headless.shot(step.shot), {seconds: step.keys.length ? 10 : 20});
    await expectMirror(page, step.name, headless.text(step.shot), step.prompt);
    if (step.axe) await expectNoAxeViolations(page, step.name);
  }
}

// The page's time of day in milliseconds (the browser's local time, as the
// page's clock reads it).
function timeOfDayMillis(page) {
  return page.evaluate(() => {
    const now = performance.timeOrigin + performance.now();
    const day = new Date(now);
    return now - new Date(day.getFullYear(), day.getMonth(), day.getDate()).getTime();
  });
}

// The page's clock held by the test (Chromium's virtual time, through the
// DevTools protocol): from holdClock on, the page's clock and its timers
// stand still but for advance(millis), which moves them on by that much of
// the page's time, at once where the page only waits; release() lets them
// run on by themselves, jumping over the page's idle waits as a headless
// run's clock does, for the rest of the page's life (a reload or a visit
// without a network is best made in a new page). A race run on the held
// clock reads the clock exactly when its passes are due, however loaded the
// machine is.
async function holdClock(page) {
  const session = await page.createCDPSession();
  await session.send('Emulation.setVirtualTimePolicy', {policy: 'pause'});
  return {
    advance: millis => new Promise((resolve, reject) => {
      session.once('Emulation.virtualTimeBudgetExpired', resolve);
      session.send('Emulation.setVirtualTimePolicy', {policy: 'advance', budget: millis}).catch(reject);
    }),
    release: () => session.send('Emulation.setVirtualTimePolicy', {policy: 'advance'}),
  };
}

// The race reads the clock in whole ticks since midnight, as singles, so its
// figures depend on the moment in its tick it starts at. The page's start
// key (pressed by `press`) is aimed so that the race's first pass comes
// early in a tick; the moment the page had the key is then the moment of the
// headless race's start key (`startKey` after the keys before the start,
// `after` the finish), so that both races read the same ticks. With `clock`
// (holdClock's), the page's clock is moved to the moment aimed at; without,
// the key is pressed when the page's own timer says, which leaves the page's
// later passes most of a tick to be late in. Returns the headless run of the
// race.
async function startRaceInStep(page, run, keys, {press, startKey = 'x', after = '', carFile, name = 'race', clock}) {
  let now = await timeOfDayMillis(page);
  // Room on either side of midnight for the headless start and the race.
  while (now < 30000 || now > 86400000 - 60000) {
    if (clock) await clock.advance(5000);
    else await sleep(5000);
    now = await timeOfDayMillis(page);
  }
  const firstPass = (Math.floor((now + 1000 + kCountdownMillis) / kTickMillis) + 1 + kFirstPassPhase) * kTickMillis;
  await page.evaluate(wait => {
    // The time of day the page has the start key at, as its clock reads it.
    const keep = () => {
      const at = performance.timeOrigin + performance.now();
      const day = new Date(at);
      window.racetimeStartKeyAt = at - new Date(day.getFullYear(), day.getMonth(), day.getDate()).getTime();
    };
    for (const type of ['keydown', 'pointerdown']) document.addEventListener(type, keep, {capture: true, once: true});
    window.racetimeAimed = new Promise(resolve => setTimeout(resolve, Math.max(0, wait)));
  }, firstPass - kCountdownMillis - (await timeOfDayMillis(page)));
  if (clock) await clock.advance(Math.ceil(Math.max(0, firstPass - kCountdownMillis - now)));
  await page.evaluate(() => window.racetimeAimed);
  await press();
  const keyAt = await page.evaluate(() => window.racetimeStartKeyAt);
  const startSecond = Math.floor(keyAt / 1000) - kHeadlessStartSecond;
  const pad = n => String(n).padStart(2, '0');
  const startTime = `${pad(Math.floor(startSecond / 3600))}:${pad(Math.floor(startSecond / 60) % 60)}:${pad(startSecond % 60)}`;
  const keySecond = (keyAt / 1000 - startSecond).toFixed(6);
  return run(name, keys + `{at ${keySecond}}${startKey}${after}`, {startTime, carFile});
}

// The longest a race and its finish may take, in the page's time.
const kLongestRaceMillis = 300000;

// A race on the page's held clock (see holdClock, startRaceInStep), moved on a
// quarter second at a time until the page says that the race is over (its
// live region gives the continue prompt); the finish is compared
// (expectFinish) with the clock still held, and the clock then let go.
// Returns the headless run of the race, whose finish the page's is to be,
// with `pageMillis`, the page's time from the start key to the continue
// prompt seen, and `releaseClock`.
async function raceOnHeldClock(page, run, keys, options) {
  const clock = await holdClock(page);
  const race = await startRaceInStep(page, run, keys, {...options, clock});
  const said = () => page.evaluate(() => document.getElementById('prompt').textContent);
  let moved = 0;
  for (; (await said()) !== kContinuePromptLine; moved += 250) {
    if (moved >= kLongestRaceMillis)
      fail(`${options.name || 'race'}: no continue prompt after ${kLongestRaceMillis / 1000} s of the page's time`);
    await clock.advance(250);
  }
  return {...race, pageMillis: moved, releaseClock: clock.release};
}

// The finish of a race run by raceOnHeldClock, which the page has said is
// over: the canvas and the text mirror as the headless finish, race clock
// and all; then the page's clock runs on by itself.
async function expectFinish(page, name, race, shotNumber) {
  await expectShot(page, name, race.shot(shotNumber));
  await expectMirror(page, name, race.text(shotNumber), kContinuePromptLine);
  await race.releaseClock();
}

// Waits for the end of a race started by startRaceInStep: its continue
// prompt on the canvas, said by the live region. (The page's race, on the
// page's own clock, may end a pixel apart from the headless one where the
// machine's load kept the page from a pass for over a tick: the finish is
// compared on the held clock, raceOnHeldClock's.)
async function expectRaceOver(page, name, race, shotNumber) {
  await expectShot(page, name, race.shot(shotNumber), {region: kContinuePrompt, until: kContinuePrompt, seconds: 40});
  await page.waitForFunction(line => document.getElementById('prompt').textContent === line, {timeout: 10000},
                             kContinuePromptLine)
      .catch(() => fail(`${name}: the live region does not say "${kContinuePromptLine}"`));
}

module.exports = {
  fail, sleep, launch, preparePage, newPage, expectNoPageErrors, headlessRun, expectShot, expectMirror, runKeySteps,
  startRaceInStep, raceOnHeldClock, expectFinish, expectRaceOver, expectNoAxeViolations, differingPictures, readGif,
  kRaceClockLine, kContinuePrompt, kMenuPrompt, kStartPrompt, kContinuePromptLine,
};
