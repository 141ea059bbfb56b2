// What the page offers to scripts and tests, once the game runs:
//   Module.salonState()              the runner's state dump as an object (the same JSON as `dump`)
//   Module.salonPointToPixels(x, y)  where a point of the running scene is on the page, in CSS pixels
//   Module.salonAudioState()         whether sound is allowed yet and what is playing
Module.salonState = function() {
    return JSON.parse(UTF8ToString(Module._salon_state()));
};
Module.salonPointToPixels = function(x, y) {
    var out = Module._malloc(8);
    Module._salon_points_to_pixels(x, y, out);
    var p = {x: HEAPF32[out >> 2], y: HEAPF32[(out >> 2) + 1]};
    Module._free(out);
    return p;
};
Module.salonAudioState = function() {
    return Module.salonAudio ? Module.salonAudio.state() : null;
};
// Making an audio context takes the browser a moment (about 85 ms in Chromium): made here, while the
// data is still on its way, it is not made by the first tap (often the one on play). Made before any
// gesture it stays silent until the first one resumes it (web_audio.cpp).
(function() {
    var Ctx = typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext);
    if (!Ctx || Module.salonAudioContext) return;
    try { Module.salonAudioContext = new Ctx(); } catch (e) {}
})();
