// Times the trace in one browser through driver.js: `runs` runs, each left until the trace is
// done, then closed. Prints one JSON line per run: the time of each of the first 360 frames, in
// milliseconds since the page was opened. A run whose program or driver ends before the trace is
// done fails.
//
// node measure.js BROWSER EXECUTABLE WEB_DIR RUNS
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const {spawn} = require("child_process");
const {asker} = require("./protocol");

const [browser, executable, web, runs] = process.argv.slice(2);
const kTraceFrames = 360;

async function run() {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), "ovalith-measure."));
  // The browser's processes may stand still on their way out as long as the C++ suite lets
  // anything (kStillCeiling).
  const config = {browser, executable, web, directory, arguments: [], environment: {}, scale: 1, linger: false,
                  still: 120000};
  const driver = spawn(process.execPath, [path.join(__dirname, "driver.js"), JSON.stringify(config)],
                       {stdio: ["ignore", "ignore", "inherit", "pipe"]});
  const ask = asker(driver.stdio[3]);
  const ended = new Promise((resolve) => {
    driver.on("exit", resolve);
    driver.on("error", resolve);
  });
  try {
    while (Number(await ask("presents")) <= kTraceFrames) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return JSON.parse(await ask("frames")).slice(0, kTraceFrames);
  } finally {
    driver.stdio[3].end();
    await ended;
    fs.rmSync(directory, {recursive: true, force: true});
  }
}

(async () => {
  for (let i = 0; i < Number(runs); ++i) console.log(JSON.stringify(await run()));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
