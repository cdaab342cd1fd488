// Times the trace in one browser through driver.js: `runs` runs, each left until the trace is
// done, then closed. Prints one JSON line per run: the time of each of the first 360 frames, in
// milliseconds since the page was opened.
//
// node measure.js BROWSER EXECUTABLE WEB_DIR RUNS
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const {spawn} = require("child_process");

const [browser, executable, web, runs] = process.argv.slice(2);
const kTraceFrames = 360;

// One request to the driver, answered as "ok N" / "error N" and N bytes.
function asker(socket) {
  let buffer = Buffer.alloc(0);
  const waiting = [];
  socket.on("data", (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    for (;;) {
      const newline = buffer.indexOf("\n");
      if (newline < 0 || waiting.length === 0) return;
      const [word, length] = buffer.subarray(0, newline).toString().split(" ");
      if (buffer.length < newline + 1 + Number(length)) return;
      const body = buffer.subarray(newline + 1, newline + 1 + Number(length)).toString();
      buffer = buffer.subarray(newline + 1 + Number(length));
      const {resolve, reject} = waiting.shift();
      if (word === "ok") resolve(body);
      else reject(new Error(body));
    }
  });
  return (request) =>
    new Promise((resolve, reject) => {
      waiting.push({resolve, reject});
      socket.write(`${request}\n`);
    });
}

async function run() {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), "ovalith-measure."));
  const config = {browser, executable, web, directory, arguments: [], environment: {}, scale: 1, linger: false};
  const driver = spawn(process.execPath, [path.join(__dirname, "driver.js"), JSON.stringify(config)],
                       {stdio: ["ignore", "ignore", "inherit", "pipe"]});
  const ask = asker(driver.stdio[3]);
  const ended = new Promise((resolve) => driver.on("exit", resolve));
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
