// The web page in headless Chromium, driven through the DevTools protocol:
// keys typed through the browser's own input, the canvas read back at pixel
// centres and compared with the headless program's shots of the same keys.
// Usage: node page_test.cjs <page url> <racetime binary> <work folder>
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const [url, binary, work] = process.argv.slice(2);
const kCarRecordLength = 116;
// The clock tick, 65536 / 1193180 s, in milliseconds.
const kTickMillis = 65536000 / 1193180;
// The race's first pass comes this long after its start key (the countdown's
// two pauses of 550 ms).
const kCountdownMillis = 1100;
// The start key of the headless race is pressed at this virtual second.
const kHeadlessStartSecond = 20;
// The race clock's line, "Clock ####.##" at row 16, columns 5 to 17: the
// finish is compared without it.
const kRaceClockLine = [32, 120, 135, 127];
// The continue prompt's place (row 15 from column 5), where the finish shows
// that the race is over.
const kContinuePrompt = [32, 112, 247, 119];

// The first visit up to the race's start prompt: the keys typed, then the
// idle point of the headless run whose shot the canvas must show.
const steps = [
  {name: 'the list', keys: [], shot: 1},
  // Tab means nothing at the menu; the page keeps it from moving the focus
  // away, so the keys after it still reach the program.
  {name: 'the menu after Tab', keys: ['Tab'], shot: 2},
  {name: 'the car 1 prompt', keys: ['S'], shot: 3},
  {name: 'the prompt after a digit and Backspace', keys: ['3', 'Backspace'], shot: 5},
  {name: 'the menu after car 1', keys: ['1', 'Enter'], shot: 7},
  {name: 'the chart', keys: ['S', '2', 'Enter'], shot: 10},
  {name: 'the race set-up', keys: ['x'], shot: 11},
];
const kFinishShot = 12;
// After a reload: the list (with the race's counts), the help, the list.
const afterReload = [
  {name: 'the list after a reload', keys: [], shot: 1},
  {name: 'the help screen', keys: ['H'], shot: 2},
  {name: 'the list after the help', keys: ['x'], shot: 3},
];

// The browser's key names as the headless key script names them.
const kScriptNames = {Enter: '{Enter}', Tab: '{Tab}', Backspace: '{Bksp}', Escape: '{Esc}', '{': '{{'};
const scriptOf = stepList => stepList.flatMap(step => step.keys).map(key => kScriptNames[key] || key).join('');

function fail(message) {
  console.error('FAIL: ' + message);
  process.exit(1);
}

// A headless run in a folder of its own, over a copy of `carFile` when one is
// given: the folder and the path of the shot at an idle point.
function headlessRun(name, keys, {startTime, carFile} = {}) {
  const folder = path.join(work, name);
  fs.mkdirSync(folder, {recursive: true});
  if (carFile) fs.copyFileSync(carFile, path.join(folder, 'CARS.REF'));
  const args = ['--headless', '--shots', 'shots'];
  if (keys) args.push('--keys', keys);
  if (startTime) args.push('--start-time', startTime);
  execFileSync(binary, args, {cwd: folder, stdio: 'inherit'});
  return {folder, shot: number => path.join(folder, 'shots', String(number).padStart(3, '0') + '.png')};
}

// The number of pixels where the canvas, at the centres of its 640 x 200
// blocks, differs from the shot, within `region` [x0, y0, x1, y1] (end pixels
// included; the whole screen by default) and outside the `exclude` regions.
async function differingPixels(page, shotPath, {exclude = [], region = [0, 0, 639, 199]} = {}) {
  const png = 'data:image/png;base64,' + fs.readFileSync(shotPath).toString('base64');
  return page.evaluate(async (png, exclude, region) => {
    const [rx0, ry0, rx1, ry1] = region;
    const screen = document.getElementById('screen');
    const fx = screen.width / 640, fy = screen.height / 200;
    const left = Math.floor(rx0 * fx), top = Math.floor(ry0 * fy);
    const width = Math.floor((rx1 + 1) * fx) - left, height = Math.floor((ry1 + 1) * fy) - top;
    const shown = screen.getContext('2d').getImageData(left, top, width, height).data;
    const image = new Image();
    image.src = png;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 640;
    canvas.height = 200;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const expected = context.getImageData(0, 0, 640, 200).data;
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
  }, png, exclude, region);
}

// Waits until the canvas shows the shot (the keys are read as the program
// comes to them). With `until`, only that region is looked at while waiting
// (a light look that does not hold up a race), then the whole screen.
async function expectShot(page, name, shotPath, {exclude = [], until, seconds = 10} = {}) {
  let differing = -1;
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    if (!until || (await differingPixels(page, shotPath, {region: until})) === 0) {
      differing = await differingPixels(page, shotPath, {exclude});
      if (differing === 0) return;
    }
    await new Promise(resolve => setTimeout(resolve, until ? 250 : 100));
  }
  const keep = fs.mkdtempSync(path.join(os.tmpdir(), 'racetime-web-'));
  await page.screenshot({path: path.join(keep, 'page.png')});
  fs.copyFileSync(shotPath, path.join(keep, 'expected.png'));
  fail(`${name}: the canvas differs from the headless shot in ${differing} pixels; pictures in ${keep}`);
}

async function runSteps(page, stepList, run, firstSeconds) {
  for (const step of stepList) {
    for (const key of step.keys) await page.keyboard.press(key);
    await expectShot(page, step.name, run.shot(step.shot), {seconds: step.keys.length ? 10 : firstSeconds});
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

// The race reads the clock in whole ticks since midnight, as singles, so its
// figures depend on the tick it starts in. The headless race is started at
// the same tick of the day as the page's, and the page's first pass comes
// in the middle of its tick, so that no late pass in the browser reads a
// tick the headless pass did not. Returns the headless run of the race.
async function startRaceInStep(page, keys) {
  let now = await timeOfDayMillis(page);
  // Room on either side of midnight for the headless start and the race.
  while (now < 30000 || now > 86400000 - 60000) {
    await new Promise(resolve => setTimeout(resolve, 5000));
    now = await timeOfDayMillis(page);
  }
  const startSecond = Math.floor(now / 1000) - kHeadlessStartSecond + 2;
  const pad = n => String(n).padStart(2, '0');
  const startTime = `${pad(Math.floor(startSecond / 3600))}:${pad(Math.floor(startSecond / 60) % 60)}:${pad(startSecond % 60)}`;
  const race = headlessRun('race', keys + `{at ${kHeadlessStartSecond}}x`, {startTime});
  // The tick of the headless race's first pass, as the program counts it.
  const firstPassNanos = BigInt(startSecond + kHeadlessStartSecond) * 1000000000n + BigInt(kCountdownMillis) * 1000000n;
  const tick = firstPassNanos * 1193180n / 65536000000000n;
  const pressAt = Number(tick) * kTickMillis + kTickMillis / 2 - kCountdownMillis;
  await page.evaluate(wait => new Promise(resolve => setTimeout(resolve, Math.max(0, wait))),
                      pressAt - (await timeOfDayMillis(page)));
  await page.keyboard.press('x');
  return race;
}

async function main() {
  const visit = headlessRun('visit', scriptOf(steps));
  const args = ['--disable-gpu', '--window-size=1280,1100', '--mute-audio'];
  // Chromium's sandbox refuses to run as root; for anyone else it stays.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.RACETIME_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    userDataDir: path.join(work, 'profile'),
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 1100});
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));
    page.on('dialog', dialog => dialog.accept());
    await page.goto(url, {waitUntil: 'load'});

    await runSteps(page, steps, visit, 20);
    const race = await startRaceInStep(page, scriptOf(steps));
    await expectShot(page, 'the finish', race.shot(kFinishShot), {exclude: [kRaceClockLine], until: kContinuePrompt, seconds: 40});

    // The counts were saved before the continue prompt came up: a reload
    // there shows them.
    const raceCars = path.join(race.folder, 'CARS.REF');
    const again = headlessRun('again', scriptOf(afterReload), {carFile: raceCars});
    await page.reload({waitUntil: 'load'});
    await runSteps(page, afterReload, again, 20);

    // The car file the page keeps is the one the headless race left.
    const downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await page.click('#download');
    const downloaded = path.join(downloads, 'CARS.REF');
    for (let i = 0; i < 100 && !fs.existsSync(downloaded); ++i) await new Promise(r => setTimeout(r, 100));
    const headlessCars = fs.readFileSync(raceCars);
    if (!fs.existsSync(downloaded) || !fs.readFileSync(downloaded).equals(headlessCars))
      fail('the downloaded CARS.REF is not the car file of the headless race');

    // A file of too few bytes is refused and changes nothing; a file of three
    // cars takes the place of the cars kept, and the page starts over it.
    const short = path.join(work, 'short', 'CARS.REF');
    fs.mkdirSync(path.dirname(short));
    fs.writeFileSync(short, headlessCars.subarray(0, kCarRecordLength - 1));
    const chooser = await page.$('#load-file');
    await chooser.uploadFile(short);
    await page.waitForFunction(() => document.getElementById('notice').textContent.includes('no whole car'));
    const threeCars = path.join(work, 'three', 'CARS.REF');
    fs.mkdirSync(path.dirname(threeCars));
    fs.writeFileSync(threeCars, headlessCars.subarray(0, 3 * kCarRecordLength + 5));
    const three = headlessRun('three-run', '', {carFile: threeCars});
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), chooser.uploadFile(threeCars)]);
    await expectShot(page, 'the list of a loaded file', three.shot(1), {seconds: 20});

    if (errors.length) fail('the page reported errors: ' + errors.join('; '));
  } finally {
    await browser.close();
  }
  console.log('web_page: the canvas showed the headless shots at ' + steps.map(s => s.name).join(', ') +
              ', the finish (without the race clock line), ' + afterReload.map(s => s.name).join(', ') +
              '; download and load kept the cars');
}

main().catch(error => fail(error.stack || String(error)));
