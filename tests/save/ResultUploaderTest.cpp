// The result outbox on a scripted HTTP client and a hand-moved clock: what it sends,
// when it tries again, what it keeps, refuses and remembers across a restart.
#include "save/ResultUploader.h"
#include "engine/core/Log.h"
#include "engine/platform/FileIO.h"
#include "engine/platform/ScriptedHttpClient.h"
#include "save/ResultRules.h"
#include "tests/save/ValidResult.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>

namespace duskrun {
namespace {

using testing::validResult;
using Answer = ScriptedHttpClient::Answer;
using Status = ResultUploader::Status;

constexpr const char* kAddress = "https://results.test";

// Each test scripts the server's answers in order, submits results, moves the clock by hand and
// then looks at the requests sent and the files in the folder. No real time passes and no network
// is used. The client, clock and folder outlive a call to start, so calling it again within a test
// acts as a restart of the game.
class ResultUploaderTest : public ::testing::Test {
protected:
  std::filesystem::path folder;
  // Seconds on the clock the uploader reads. It stands still unless advance moves it.
  double now = 1000.0;
  // Declared before the uploader, which is built on it, so it is destroyed after it. Its list of
  // sent requests goes on growing across restarts.
  ScriptedHttpClient client;
  std::unique_ptr<ResultUploader> uploader;
  LogCapture log;

  void SetUp() override {
    std::random_device device;
    // The random number keeps test runs at the same time from sharing an outbox.
    folder = std::filesystem::temp_directory_path() / ("duskrun-results-" + std::to_string(device()));
    std::filesystem::create_directories(folder);
    start();
  }
  void TearDown() override {
    uploader.reset();
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // A start of the game: a new uploader on the same folder and client.
  void start(const std::string& address = kAddress) {
    // The old uploader must be gone before the new one is built and reads the folder. Assigning
    // alone would build the new one while the old still existed.
    uploader.reset();
    // The clock is read through the fixture on each call, so later changes to now are seen.
    uploader = std::make_unique<ResultUploader>(client, address, folder, [this] { return now; });
  }
  // Submits and polls (a frame each) until the first try of this result has ended.
  std::optional<ResultUploader::Answer> submit(const mResultPost& record, int frames = 4) {
    std::optional<ResultUploader::Answer> answer;
    uploader->submit(record, [&answer](const ResultUploader::Answer& a) { answer = a; });
    // The answer is looked at before the first poll, so one given inside submit costs no frame.
    // With no answer after the given frames, the result is empty.
    for (int i = 0; i < frames && !answer; ++i) uploader->poll();
    return answer;
  }
  // The clock moves once and both polls happen at that moment. A request that comes due goes out
  // in the first, and its scripted answer can be taken up in the second.
  void advance(double seconds) {
    now += seconds;
    uploader->poll();
    uploader->poll();
  }
  nlohmann::json file(const std::filesystem::path& path) {
    const auto text = readFile(path);
    // An absent file gives null, and text that does not parse gives a discarded value instead of
    // an exception. Neither is an object, so callers can test for that alone.
    return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  }
  // Counts what is on disk, while waiting() tells what the uploader holds in memory. Tests compare
  // both to see that they agree.
  std::size_t outboxEntries() {
    const auto doc = file(uploader->outboxPath());
    return doc.is_object() ? doc["entries"].size() : 0;
  }
  std::string sentKey(std::size_t i) {
    // at() throws when fewer requests were sent, so a wrong index fails the test and does not read
    // past the end.
    for (const auto& [name, value] : client.sent().at(i).headers)
      if (name == "X-Result-Key") return value;
    return {};
  }
};

TEST_F(ResultUploaderTest, ATakenResultIsSentOnceAndLeavesTheOutbox) {
  client.script(Answer::status(201, R"({"id":4,"rank":1})"));
  const mResultPost record = validResult();
  const auto answer = submit(record);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, Status::Sent);
  EXPECT_EQ(answer->message, "Submit success");

  ASSERT_EQ(client.sent().size(), 1u);
  const HttpRequest& request = client.sent()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, std::string(kAddress) + "/kavo_api/api/result/0/create");
  EXPECT_EQ(request.body, record.toJson());
  EXPECT_DOUBLE_EQ(request.connectTimeoutSeconds, 5.0);
  EXPECT_DOUBLE_EQ(request.totalTimeoutSeconds, 15.0);
  // Copied to a map so that the test does not depend on the order of the headers.
  std::map<std::string, std::string> headers(request.headers.begin(), request.headers.end());
  EXPECT_EQ(headers["Accept"], "application/json");
  EXPECT_EQ(headers["Content-Type"], "application/json");
  EXPECT_TRUE(ResultRules::validKey(headers["X-Result-Key"])) << headers["X-Result-Key"];

  EXPECT_EQ(uploader->waiting(), 0u);
  EXPECT_EQ(outboxEntries(), 0u);
  // Ten minutes is twice the longest retry delay, so a result left behind would have gone out
  // again.
  advance(600);
  EXPECT_EQ(client.sent().size(), 1u) << "nothing is sent twice";
}

TEST_F(ResultUploaderTest, TheResultIsOnDiskBeforeItGoesOut) {
  // No poll follows before the file is read, so submit itself has to write the outbox.
  uploader->submit(validResult(), [](const ResultUploader::Answer&) {});
  EXPECT_EQ(outboxEntries(), 1u) << "a crash mid-request keeps it";
  const auto doc = file(uploader->outboxPath());
  EXPECT_EQ(doc["entries"][0]["record"]["resu_Score"].get<double>(), validResult().resu_Score);
}

TEST_F(ResultUploaderTest, FailuresAreKeptAndTriedAgainAfterADelayThatDoubles) {
  // Each failure the transport or the server can give; the delay after each in turn.
  const Answer failures[] = {Answer::status(500), Answer::status(503), Answer::networkError(),
                             Answer::timedOut(),  Answer::status(408), Answer::status(502)};
  const double delays[] = {2, 4, 8, 16, 32, 64};
  for (const Answer& a : failures) client.script(a);
  client.script(Answer::status(201));

  const auto answer = submit(validResult());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, Status::Kept);
  EXPECT_EQ(answer->message, "Submit failed. The result is kept and will be sent later.");
  const std::string key = sentKey(0);
  // Each round starts just after a failure. In the first, 1.99 seconds pass with nothing sent,
  // then 0.01 more makes the 2-second delay due and the second request goes out. That one fails
  // too and starts the 4-second delay.
  for (std::size_t i = 0; i < std::size(delays); ++i) {
    ASSERT_EQ(client.sent().size(), i + 1);
    EXPECT_EQ(uploader->waiting(), 1u);
    advance(delays[i] - 0.01);
    EXPECT_EQ(client.sent().size(), i + 1) << "too early after failure " << i;
    advance(0.01);
    ASSERT_EQ(client.sent().size(), i + 2) << "due after failure " << i;
    EXPECT_EQ(sentKey(i + 1), key) << "a retry carries the same key";
  }
  // Moves no time and only polls, so that the answer to the last request is sure to be taken up.
  advance(0);
  EXPECT_EQ(uploader->waiting(), 0u);
  EXPECT_EQ(outboxEntries(), 0u);
  EXPECT_TRUE(log.contains("not sent (500"));
}

TEST_F(ResultUploaderTest, TheDelayStopsGrowingAtFiveMinutes) {
  // Two results failing 8 times each: 16 failures in a row.
  for (int i = 0; i < 16; ++i) client.script(Answer::networkError());
  ASSERT_EQ(submit(validResult(1))->status, Status::Kept);
  ASSERT_EQ(submit(validResult(2))->status, Status::Kept);
  // Both submits have failed by now, so the wait ahead is already 4 seconds. The loop doubles
  // before it waits: 4, 8, 16 and so on to 256, then 300 where 512 would follow.
  double delay = 2;
  int tries = 2;
  while (client.sent().size() < 16) {
    advance(std::min(delay * 2, 300.0) - 0.01);
    ASSERT_EQ(client.sent().size(), static_cast<std::size_t>(tries)) << "delay " << delay;
    advance(0.01);
    delay = std::min(delay * 2, 300.0);
    ASSERT_EQ(client.sent().size(), static_cast<std::size_t>(++tries)) << "delay " << delay;
  }
  EXPECT_DOUBLE_EQ(delay, 300.0);
}

TEST_F(ResultUploaderTest, AServerThatNeverAnswersIsGivenUpOnAndTriedAgain) {
  client.script(Answer::hangs());
  client.script(Answer::status(201));
  // Uses its own variable, because the submit helper returns after four polls and this answer
  // takes far longer.
  std::optional<ResultUploader::Answer> answer;
  uploader->submit(validResult(), [&](const ResultUploader::Answer& a) { answer = a; });
  uploader->poll();
  EXPECT_TRUE(uploader->busy());
  advance(14.9);
  EXPECT_FALSE(answer) << "still within the request's 15 s";
  // Brings the wait to 16.1 seconds, past the request's limit of 15.
  advance(1.2);
  ASSERT_TRUE(answer) << "the wait always ends";
  EXPECT_EQ(answer->status, Status::Kept);
  EXPECT_EQ(client.pending(), 0u) << "the hung request is dropped";
  // The timeout counts as a first failure, so the retry is due after the usual 2 seconds.
  advance(2);
  EXPECT_EQ(client.sent().size(), 2u);
  EXPECT_EQ(uploader->waiting(), 0u);
}

TEST_F(ResultUploaderTest, ARefusalMovesTheResultAsideAndSaysSoPlainly) {
  client.script(Answer::status(400, R"({"error":"resu_Bonus must be the time bonus"})"));
  const mResultPost record = validResult();
  const auto answer = submit(record);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, Status::Refused);
  EXPECT_EQ(answer->message, "The result server did not accept this result.");
  // The message is for the player and must not show the device id.
  EXPECT_EQ(answer->message.find(record.resu_DeviceID), std::string::npos);
  EXPECT_EQ(uploader->waiting(), 0u);
  const auto refused = file(uploader->refusedPath());
  ASSERT_TRUE(refused.is_object());
  ASSERT_EQ(refused["entries"].size(), 1u);
  // The stored reason joins the status with the error text from the server's JSON body. The player
  // gets only the plain message.
  EXPECT_EQ(refused["entries"][0]["reason"], "400: resu_Bonus must be the time bonus");
  EXPECT_EQ(refused["entries"][0]["record"]["resu_Score"].get<double>(), record.resu_Score);
  EXPECT_TRUE(log.contains("refused")) << log.text();
  EXPECT_TRUE(log.contains("resu_Bonus must be the time bonus"));
  advance(600);
  EXPECT_EQ(client.sent().size(), 1u) << "a refusal is final";
}

TEST_F(ResultUploaderTest, TooManyRequestsWaitsAsLongAsTheServerAsks) {
  // The header takes the place of the usual first delay. With 2 seconds the retry would already be
  // out when the clock reaches 29.9.
  client.script(Answer::status(429).withHeader("Retry-After", "30"));
  client.script(Answer::status(201));
  EXPECT_EQ(submit(validResult())->status, Status::Kept);
  advance(29.9);
  EXPECT_EQ(client.sent().size(), 1u);
  advance(0.1);
  EXPECT_EQ(client.sent().size(), 2u);
  EXPECT_EQ(uploader->waiting(), 0u);
}

TEST_F(ResultUploaderTest, AResultThatBreaksTheRulesIsNeverSentNorKept) {
  mResultPost record = validResult();
  // NaN fails the rules before anything is sent, so no answer is scripted.
  record.resu_Coin = std::nan("");
  const auto answer = submit(record);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, Status::Refused);
  EXPECT_EQ(answer->message, "This result cannot be sent.");
  EXPECT_TRUE(client.sent().empty());
  EXPECT_EQ(uploader->waiting(), 0u);
  EXPECT_TRUE(log.contains("resu_Coin"));
  // The result still leaves an entry in the refused file. Only the count is checked, since JSON
  // has no way to write NaN.
  EXPECT_EQ(file(uploader->refusedPath())["entries"].size(), 1u);
}

TEST_F(ResultUploaderTest, SixtyFourWaitAtMostAndAllGoOutAfterARestartOneAtATime) {
  for (int i = 0; i < 64; ++i) client.script(Answer::networkError());
  // The last argument makes each record different, so none joins one that is already waiting. A
  // new submit is tried at once whatever the current delay, which uses up one scripted failure
  // each.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(submit(validResult(i % 5, i % 2, "00:10:00", i))->status, Status::Kept) << i;
  // Unlike the others this one is new to a full outbox, so it is refused at once and the 64
  // already waiting stay.
  const auto sixtyFifth = submit(validResult(0, 0, "00:10:00", 999));
  ASSERT_TRUE(sixtyFifth);
  EXPECT_EQ(sixtyFifth->status, Status::Refused);
  EXPECT_EQ(sixtyFifth->message, "Too many results are waiting to be sent.");
  EXPECT_EQ(uploader->waiting(), 64u);
  EXPECT_EQ(outboxEntries(), 64u);

  // The client remembers requests from before the restart, so the new ones are counted from here.
  const std::size_t before = client.sent().size();
  for (int i = 0; i < 64; ++i) client.script(Answer::status(201));
  start();
  EXPECT_EQ(uploader->waiting(), 64u) << "the outbox is read at start";
  // The clock stands still, so after a restart the results go out one after another with no delay
  // between them. The limit of 400 frames ends the loop if one gets stuck.
  for (int frame = 0; frame < 400 && uploader->waiting() > 0; ++frame) {
    uploader->poll();
    EXPECT_LE(client.pending(), 1u) << "one request at a time";
  }
  EXPECT_EQ(uploader->waiting(), 0u);
  EXPECT_EQ(client.sent().size() - before, 64u);
}

TEST_F(ResultUploaderTest, EightTriesPerStartThenTheNextStart) {
  // Eight failures for this start and one for the try after the restart.
  for (int i = 0; i < 9; ++i) client.script(Answer::networkError());
  submit(validResult());
  // Each step is as long as the longest delay, so a retry still allowed would be due every time.
  // Seven steps would use up the tries, and the other 13 show that nothing more is sent.
  for (int i = 0; i < 20; ++i) advance(300);
  EXPECT_EQ(client.sent().size(), 8u);
  EXPECT_TRUE(log.contains("waits for the next start"));
  // The number of tries is saved with the entry. The eighth does not block the next start, because
  // the limit counts only the tries since the uploader was built.
  EXPECT_EQ(file(uploader->outboxPath())["entries"][0]["tries"], 8);
  start();
  uploader->poll();
  EXPECT_EQ(client.sent().size(), 9u);
}

TEST_F(ResultUploaderTest, TheSameResultSubmittedAgainKeepsItsKey) {
  client.script(Answer::status(201));
  // 200 counts as sent just like 201.
  client.script(Answer::status(200));
  const mResultPost record = validResult();
  ASSERT_EQ(submit(record)->status, Status::Sent);
  ASSERT_EQ(submit(record)->status, Status::Sent);
  ASSERT_EQ(client.sent().size(), 2u);
  EXPECT_EQ(sentKey(0), sentKey(1)) << "the server keeps it once";

  // Across a restart too, and a different result gets a key of its own.
  client.script(Answer::status(200));
  client.script(Answer::status(201));
  // The record left the outbox when it was sent, so its key has to be remembered elsewhere in the
  // folder for a new uploader to find it.
  start();
  ASSERT_EQ(submit(record)->status, Status::Sent);
  ASSERT_EQ(submit(validResult(2))->status, Status::Sent);
  EXPECT_EQ(sentKey(2), sentKey(0));
  EXPECT_NE(sentKey(3), sentKey(0));
}

TEST_F(ResultUploaderTest, SubmittingAWaitingResultJoinsItAndTriesItNow) {
  client.script(Answer::networkError());
  client.script(Answer::status(201));
  const mResultPost record = validResult();
  ASSERT_EQ(submit(record)->status, Status::Kept);
  // The clock has not moved, so the 2-second delay is still running. The second submit must find
  // the waiting entry, keep its key and send it at once.
  const auto again = submit(record);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, Status::Sent) << "the player's Submit does not wait out the delay";
  EXPECT_EQ(client.sent().size(), 2u);
  EXPECT_EQ(sentKey(0), sentKey(1));
}

TEST_F(ResultUploaderTest, ADamagedOutboxIsKeptAsideAndWhatReadsIsKept) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t kept;
  };
  const auto good = nlohmann::json::parse(validResult().toJson());
  auto bad = good;
  // A score that does not fit the other values. The record is valid JSON but fails the rules, so
  // only this entry is dropped and the other stays.
  bad["resu_Score"] = 1;
  const nlohmann::json mixed = {{"version", 1},
                                {"entries",
                                 {{{"key", "0123456789abcdef0123456789abcdef"}, {"tries", 2}, {"record", good}},
                                  {{"key", "fedcba9876543210fedcba9876543210"}, {"tries", 1}, {"record", bad}}}}};
  const Case cases[] = {
      {"not JSON", "{\"entries\": [", 0}, {"no list", "[1, 2, 3]", 0}, {"one bad record", mixed.dump(), 1}};
  for (const Case& c : cases) {
    std::error_code ec;
    // Empties the folder so that the file set aside is numbered 1 again in each case.
    for (const auto& item : std::filesystem::directory_iterator(folder)) std::filesystem::remove(item.path(), ec);
    ASSERT_TRUE(writeFileAtomic(folder / "results-outbox.json", c.text));
    // Without this, the word from an earlier case would satisfy the check below.
    log.clear();
    start();
    EXPECT_EQ(uploader->waiting(), c.kept) << c.what;
    const auto aside = readFile(folder / "results-outbox-damaged-1.json");
    ASSERT_TRUE(aside) << c.what;
    EXPECT_EQ(*aside, c.text) << c.what << ": the damaged file is kept byte for byte";
    EXPECT_TRUE(log.contains("damaged")) << c.what;
    // Read from disk again: the start must also have written a sound outbox in place of the
    // damaged one.
    EXPECT_EQ(outboxEntries(), c.kept) << c.what << ": the outbox is whole again";
  }
}

TEST_F(ResultUploaderTest, WithoutAServerNothingIsSentOrKept) {
  for (const char* address : {"", "http://results.test"}) {
    // With an empty address the client refuses nothing, so the uploader itself must see that there
    // is no server. In the second round the client gives a reason for refusing.
    client.refuseAddresses(std::string(address).empty() ? "" : "plain http is only sent to this machine");
    log.clear();
    start(address);
    EXPECT_FALSE(uploader->available()) << address;
    const auto answer = submit(validResult());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, Status::Refused);
    EXPECT_EQ(answer->message, "Feature not available !");
    EXPECT_TRUE(client.sent().empty());
    EXPECT_EQ(uploader->waiting(), 0u);
  }
  // The log was cleared at the start of each round, so this text comes from the second address.
  EXPECT_TRUE(log.contains("plain http")) << "a refused address is said once, at start";
}

} // namespace
} // namespace duskrun
