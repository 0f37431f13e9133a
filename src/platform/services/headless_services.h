#pragma once
// The outside world of a headless engine, all test doubles: the store in memory, scripted HTTP, a
// recording browser, ads SDK and audio backend, counted haptics.
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/services/haptics.h"
#include "platform/services/memory_prefs_storage.h"
#include "platform/services/recording_ads_sdk.h"
#include "platform/services/recording_browser.h"
#include "platform/services/scripted_http_client.h"

namespace tg {

struct HeadlessServices {
  // The doubles as the engine's services; another HTTP client may stand in for the scripted one.
  Services services(HttpClient* client) { return {&prefs, client, &browser, &ads, &audio, &haptics}; }
  Services services() { return services(&http); }

  MemoryPrefsStorage prefs;
  ScriptedHttpClient http;
  RecordingBrowser browser;
  RecordingAdsSdk ads;
  RecordingAudioBackend audio;
  CountingHaptics haptics;
};

}  // namespace tg
