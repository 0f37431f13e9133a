// SDL's audio for emscripten calls helpers that Debian's emscripten leaves out unless asked for.
mergeInto(LibraryManager.library, {
  tg_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  tg_audio_helpers: function () {},
});
