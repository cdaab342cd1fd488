// The browser driver's protocol, written once for both its ends: a request is one line; each is
// answered by "ok N" or "error N" and N bytes, and once the program has ended the driver says
// "ended N", N being the frames it presented, and answers nothing more. The C++ harness's end is
// tests/support/driver_channel.cpp.
"use strict";

// An answer as the driver writes it.
function frame(ok, payload) {
  const body = Buffer.from(payload);
  return Buffer.concat([Buffer.from(`${ok ? "ok" : "error"} ${body.length}\n`), body]);
}

// The driver's last word.
const endLine = (presents) => `ended ${presents}\n`;

// The asking end over `socket`: a function of a request to a promise of its answer, rejected with
// the driver's error, and, once the driver has said that the program ended or has let go of its
// end, for every request pending or to come, since no answer will come.
function asker(socket) {
  let buffer = Buffer.alloc(0);
  const waiting = [];
  let over = null;
  const finish = (why) => {
    over ??= why;
    for (const {reject} of waiting.splice(0)) reject(new Error(over));
  };
  socket.on("data", (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    for (;;) {
      const newline = buffer.indexOf("\n");
      if (newline < 0) return;
      const [word, length] = buffer.subarray(0, newline).toString().split(" ");
      if (word === "ended") {
        finish(`the program has ended, having presented ${length} frames`);
        return;
      }
      if (buffer.length < newline + 1 + Number(length)) return;
      const body = buffer.subarray(newline + 1, newline + 1 + Number(length)).toString();
      buffer = buffer.subarray(newline + 1 + Number(length));
      const pending = waiting.shift();
      if (!pending) continue;
      if (word === "ok") pending.resolve(body);
      else pending.reject(new Error(body));
    }
  });
  socket.on("end", () => finish("the driver let go"));
  socket.on("close", () => finish("the driver let go"));
  socket.on("error", (error) => finish(`the driver's socket: ${error.message}`));
  return (request) =>
    new Promise((resolve, reject) => {
      if (over) {
        reject(new Error(over));
        return;
      }
      waiting.push({resolve, reject});
      socket.write(`${request}\n`);
    });
}

module.exports = {frame, endLine, asker};
