// Web servers are asked, and each bad one is told from the others.

#include "support/system_proxy.h"
#include "support/web_server.h"

namespace quellix {
namespace {

struct HttpTest : WebServerTest {
  static std::unique_ptr<Http> Open(const std::string& proxy = "") {
    return OpenHttp({.proxy = proxy});
  }
  static HttpAnswer Ask(const HttpRequest& request) { return Fetch(*Open(), request); }
};

struct Ending {
  const char *name, *path;
  HttpEnd end;
  int status = 0;
  const char *body = "", *location = "";
};

TEST_F(HttpTest, EachServerIsToldFromTheOthers) {
  const Ending kEndings[] = {
      {"good", "/ok", HttpEnd::kAnswered, 200, "hello"},
      {"an error", "/status/404", HttpEnd::kAnswered, 404},
      {"another error", "/status/503", HttpEnd::kAnswered, 503},
      {"a redirect is told", "/to//ok?x", HttpEnd::kAnswered, 302, "", "/ok?x"},
      {"a redirect to a file", "/to/file:///etc/passwd", HttpEnd::kAnswered, 302, "",
       "file:///etc/passwd"},
      {"more than was announced", "/long", HttpEnd::kAnswered, 200, "hello"},
      {"less than was announced", "/short", HttpEnd::kCutOff},
      {"a gigabyte", "/huge", HttpEnd::kTooLarge},
      {"closes at once", "/nothing", HttpEnd::kCutOff},
      {"resets at once", "/reset", HttpEnd::kCutOff},
      {"speaks no HTTP", "/noise", HttpEnd::kNoHttp},
  };
  for (const Ending& row : kEndings) {
    SCOPED_TRACE(row.name);
    const HttpAnswer answer = Ask({.url = At(row.path), .limit = 100'000, .seconds = 20});
    EXPECT_EQ(TextHere(answer.end), TextHere(row.end)) << answer.reason;
    EXPECT_EQ(answer.status, row.status);
    EXPECT_EQ(answer.body, row.body);
    EXPECT_EQ(answer.location, row.location);
  }
}

TEST_F(HttpTest, WhoCannotBeAskedIsTold) {
  const std::tuple<const char*, std::string, HttpEnd> kRows[] = {
      {"nobody listens", Address("QUELLIX_CLOSED_PORT", "/"), HttpEnd::kNoConnection},
      {"no such name", "http://nobody.invalid/", HttpEnd::kNoName},
      {"no TLS", Address("QUELLIX_HTTP_PORT", "/ok", "https"), HttpEnd::kNoTls},
      {"nobody vouches", Address("QUELLIX_TLS_PORT", "/ok", "https"), HttpEnd::kCertificate},
      {"TLS, asked without", Address("QUELLIX_TLS_PORT", "/ok"), HttpEnd::kCutOff},
      {"a file", "file:///etc/hostname", HttpEnd::kBadAddress},
      {"a script", "javascript:alert(1)", HttpEnd::kBadAddress},
      {"no address", "http://", HttpEnd::kBadAddress},
      {"nothing", "", HttpEnd::kBadAddress},
  };
  for (const auto& [name, url, end] : kRows) {
    const HttpAnswer answer = Ask({.url = url, .seconds = 20});
    EXPECT_EQ(TextHere(answer.end), TextHere(end)) << name << answer.reason;
    EXPECT_EQ(answer.status, 0) << name;
  }
}

TEST_F(HttpTest, AProxyIsToldFromTheServer) {
  const std::string kProxies[] = {Address("QUELLIX_PROXY_PORT", ""),
                                  Address("QUELLIX_CLOSED_PORT", ""), "http://nobody.invalid:8080"};
  for (const std::string& proxy : kProxies) {
    for (const std::string scheme : {"http", "https"}) {
      // Wine goes on to encrypt with a proxy that has refused to connect.
      if (scheme == "https" && !SystemProxy::IsHeeded()) continue;
      const HttpAnswer answer =
          Fetch(*Open(proxy), {.url = Address("QUELLIX_HTTP_PORT", "/ok", scheme), .seconds = 20});
      EXPECT_STREQ(HttpEndText(answer.end), HttpEndText(HttpEnd::kProxy))
          << proxy << " " << scheme << answer.reason;
    }
  }
}

TEST_F(HttpTest, AProxyOfTheSystemIsToldFromTheServerToo) {
  if (!SystemProxy::IsHeeded()) GTEST_SKIP() << "not under Wine";
  const char* const kServer = "http://server.example/asked";
  {
    const SystemProxy proxy("127.0.0.1:" + Variable("QUELLIX_OPEN_PROXY_PORT"));
    const HttpAnswer answer = Ask({.url = kServer, .seconds = 20});
    EXPECT_TRUE(Holds(answer.body, "GET http://server.example/asked")) << answer.reason;
  }
  for (const std::string& host_and_port :
       {"127.0.0.1:" + Variable("QUELLIX_CLOSED_PORT"), std::string("nobody.invalid:8080"),
        "127.0.0.1:" + Variable("QUELLIX_PROXY_PORT")}) {
    const SystemProxy proxy(host_and_port);
    const HttpAnswer answer = Ask({.url = kServer, .seconds = 20});
    EXPECT_STREQ(HttpEndText(answer.end), HttpEndText(HttpEnd::kProxy))
        << host_and_port << answer.reason;
    EXPECT_EQ(Ask({.url = At("/ok"), .seconds = 20}).status, 200) << "not of this machine";
  }
  EXPECT_EQ(Ask({.url = kServer, .seconds = 20}).end, HttpEnd::kNoName);
}

TEST_F(HttpTest, AServersNameInAnyScriptIsAskedForAsTheNetworkKnowsIt) {
  const std::string proxy = Address("QUELLIX_OPEN_PROXY_PORT", "");
  const std::pair<const char*, const char*> kRows[] = {
      {"plain.example/a", "GET http://plain.example/a HTTP/1.1\n"},
      {"b\u00FCcher.example/a", "GET http://xn--bcher-kva.example/a HTTP/1.1\n"},
      {"B\u00DCCHER.example/\u00FC", "GET http://xn--bcher-kva.example/%C3%BC HTTP/1.1\n"},
      {"\u4F8B\u3048.example/", "GET http://xn--r8jz45g.example/ HTTP/1.1\n"},
  };
  for (const auto& [place, line] : kRows) {
    const HttpAnswer answer =
        Fetch(*Open(proxy), {.url = "http://" + std::string(place), .seconds = 20});
    std::string asked = answer.body;
    if (const size_t port = asked.find(":80/"); port != asked.npos) asked.erase(port, 3);  // Wine's
    EXPECT_TRUE(asked.starts_with(line)) << place << answer.body << answer.reason;
  }
  std::string too_long = "http://";
  for (int i = 0; i < 64; ++i) too_long += "\u00FC";
  EXPECT_EQ(Fetch(*Open(proxy), {.url = too_long + ".example/"}).end, HttpEnd::kBadAddress);
}

TEST_F(HttpTest, NothingIsSentButTheRequest) {
  const std::string sent = Ask({.url = At("/what?a=1#part")}).body;
  EXPECT_TRUE(sent.starts_with("GET /what?a=1 HTTP/1.1\n")) << sent;
  const std::string with_name =
      Ask({.url = "http://me:secret@127.0.0.1:" + Variable("QUELLIX_HTTP_PORT") + "/what"}).body;
  EXPECT_TRUE(Holds(with_name, "User-Agent: Quellix\n"));
  for (const std::string head : {"Cookie", "Authorization", "Referer", "From", "0.9"})
    EXPECT_FALSE(Holds(with_name, head));
}

TEST_F(HttpTest, OnlyTheHeadersAreFetchedWhereTheyAreAskedFor) {
  const HttpAnswer head = Ask({.url = At("/get"), .head = true});
  EXPECT_EQ(head.status, 405);
  const HttpAnswer get = Ask({.url = At("/get"), .headers_only = true, .limit = 0});
  EXPECT_EQ(get.status, 200) << HttpEndText(get.end);
  EXPECT_EQ(Ask({.url = At("/huge"), .headers_only = true}).status, 200);
  EXPECT_EQ(Ask({.url = At("/claim"), .head = true}).status, 200);
  const HttpAnswer stall = Ask({.url = At("/stall"), .headers_only = true, .seconds = 5});
  EXPECT_EQ(stall.status, 200) << "it waits for no body" << HttpEndText(stall.end);
  EXPECT_EQ(Ask({.url = At("/ok"), .limit = 5}).body, "hello") << "the limit is that of the body";
  EXPECT_EQ(Ask({.url = At("/ok"), .limit = 4}).end, HttpEnd::kTooLarge);
}

TEST_F(HttpTest, WhoHangsOrDripsIsLeft) {
  for (const char* const path : {"/hang", "/slow"}) {
    const HttpAnswer answer = Ask({.url = At(path), .seconds = 1});
    EXPECT_STREQ(HttpEndText(answer.end), HttpEndText(HttpEnd::kTimeout)) << path << answer.reason;
    EXPECT_EQ(answer.body, "");
  }
}

TEST_F(HttpTest, EndlessHeadsEnd) {
  const HttpAnswer answer = Ask({.url = At("/heads"), .seconds = 2});
  const bool ends = answer.end == HttpEnd::kNoHttp || answer.end == HttpEnd::kTimeout;
  EXPECT_TRUE(ends) << HttpEndText(answer.end) << answer.reason;
}

TEST_F(HttpTest, APauseStopsARequest) {
  int calls = 0;
  const HttpAnswer answer = Fetch(*Open(), {.url = At("/hang"), .seconds = 600},
                                  [&](const Progress&) { return ++calls == 3; });
  EXPECT_EQ(answer.end, HttpEnd::kStopped);
  EXPECT_EQ(calls, 3);
}

TEST_F(HttpTest, SeveralAreAskedAtATime) {
  const auto asking = Open();
  EXPECT_TRUE(asking->Wait(600'000).empty());
  for (size_t i = 0; i < 8; ++i)
    asking->Begin(i, {.url = At("/status/" + std::to_string(200 + i))});
  asking->Begin(8, {.url = At("/hang"), .seconds = 600});
  asking->Begin(9, {.url = "file:///"});
  std::map<size_t, int> statuses;
  while (statuses.size() < 9) {
    for (const auto& [id, answer] : asking->Wait(1000)) statuses[id] = answer.status;
  }
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(statuses[i], 200 + static_cast<int>(i));
  EXPECT_EQ(statuses.count(8), 0u);
  asking->GiveUp();
  EXPECT_TRUE(asking->Wait(600'000).empty());
  asking->Begin(8, {.url = At("/ok")});
  EXPECT_EQ(asking->Wait(20'000).size(), 1u);
}

TEST_F(HttpTest, WhatIsInHandMayBeLeft) {
  for (int i = 0; i < 20; ++i) {
    const auto asking = Open();
    asking->Begin(0, {.url = At("/huge"), .limit = 1u << 30});
    asking->Begin(1, {.url = At("/hang")});
    asking->Wait(i);
  }
}

}  // namespace
}  // namespace quellix
