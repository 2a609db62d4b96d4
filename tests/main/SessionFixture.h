#pragma once
// A whole client session on a temporary folder for tests: registry hive,
// settings store, record store, extractor, transports, a German locale, a
// recording ClientUi, fake platform services that record what they are asked,
// and an in-process update server on 127.0.0.1 that serves a map of files and
// logs every request. Nothing is written outside the temporary folder.
#include <gtest/gtest.h>

#include "main/FakeUpdateServer.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "main/ClientSession.h"
#include "main/RecordingClientUi.h"
#include "messages/QuickDatabase.h"
#include "platform/Locale.h"
#include "platform/Registry.h"
#include "support/Foundation.h"
#include "support/TransportOptions.h"
#include "support/UrlMonDownload.h"
#include "support/WebFetch.h"
#include "support/ZipExtractor.h"

namespace qvn::test {

inline TransportOptions TestTransportOptions() {
  TransportOptions o;
  o.userAgent = "qvn-test";
  o.connectTimeout = std::chrono::milliseconds(3000);
  o.stallTimeout = std::chrono::seconds(10);
  return o;
}

// The session and everything it works with.
struct SessionFixture {
  TempFolder temp;
  FakeUpdateServer server;
  platform::Registry registry{temp.Path() / "registry"};
  TFoundation core = TFoundation::ForUpdateService(registry);
  std::unique_ptr<TQuickDatabase> qdbm;
  TZipExtractor zip;
  TUrlMonDownload umd{TestTransportOptions()};
  WebFetch web{TestTransportOptions()};
  platform::Locale locale = platform::Locale::German();
  RecordingClientUi ui;

  // What the fake platform services answer and what they were asked.
  std::vector<std::string> products;
  std::map<std::string, std::string> fileVersions;  // full path -> "FileVersion"
  std::set<std::string> filesInUse;                 // full paths
  uint32_t volumeSerial = 0x12345678u;
  std::vector<std::pair<std::string, std::string>> started;  // shellOpen(file, parameters)

  std::unique_ptr<ClientSession> session;

  SessionFixture() { Rebuild(); }

  // A new session (a new run of the program: fresh record store object, fresh
  // recording UI) on the same folders.
  void Rebuild() {
    SessionServices services;
    services.installedProducts = [this] { return products; };
    services.updateIdLocal = [](const std::string&) { return std::string("L"); };
    services.shellOpen = [this](const std::string& file, const std::string& params) {
      started.emplace_back(file, params);
      return true;
    };
    services.fileInUse = [this](const std::string& file) { return filesInUse.count(file) > 0; };
    services.fileVersionText = [this](const std::string& file) {
      auto it = fileVersions.find(file);
      return it == fileVersions.end() ? std::string() : it->second;
    };
    services.volumeSerial = [this] { return volumeSerial; };
    SessionPlaces places;
    places.programFolder = temp.Folder("program");
    places.programPath = places.programFolder + "qvnus";
    places.commonAppData = temp.Folder("appdata");
    places.tempFolder = temp.Folder("tmp");
    places.desktopFolder = temp.Folder("desktop");
    places.serverUrl = server.BaseUrl();
    places.autostartFolder = temp.Folder("autostart");
    session.reset();
    qdbm = std::make_unique<TQuickDatabase>();
    ui = RecordingClientUi();
    started.clear();
    session = std::make_unique<ClientSession>(
        ClientComponents{ui, registry, core, *qdbm, zip, umd, web, locale}, std::move(services),
        std::move(places));
  }

  ClientSession& S() { return *session; }
  const SessionPlaces& Places() const { return session->places; }
  std::string DataDir() const { return Places().commonAppData + "KALVORN/Update Services/"; }
};

}  // namespace qvn::test
