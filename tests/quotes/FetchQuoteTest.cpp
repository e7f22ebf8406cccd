/*
 * Runs fetchQuote against a local quote simulator process, whose faults shape each answer. Each
 * test checks the outcome, the parsed fields, the status texts reported through the callback and
 * how many requests the simulator logged. Answers that are too short end after one request.
 * Answers with a bad date or a wrong field count are asked for again, up to five requests in all,
 * and HTTP failures throw HttpError at once. The fixture owns the simulator, the client and the
 * field buffer, so all fetches in a test share one client and one result.
 */
#include "FetchQuote.h"

#include "Gbk.h"
#include "HttpClient.h"
#include "PercentChange.h"
#include "QuoteSimProcess.h"

#include <gtest/gtest.h>

namespace {

const QString kFetching = QStringLiteral("正在获取数据");
const QString kNoCurrentDate = QStringLiteral("获取数据错误，请检查网络并重试");

class FetchQuoteTest : public testing::Test {
protected:
    // Every fetch reuses the same fields object and appends each status text, so a test sees the
    // texts of all its fetches in order. The add-minimum length applies unless a test passes
    // another.
    QuoteOutcome fetch(const QByteArray& key, int minimumLength = kAddMinimumLength) {
        return fetchQuote(client, sim.baseUrl(), key, minimumLength, fields,
                          [this](const QString& text) { statusTexts << text; });
    }

    QuoteSimProcess sim;
    HttpClient client;
    QuoteFields fields;
    QStringList statusTexts;
};

TEST_F(FetchQuoteTest, ReturnsTheFieldsOfACurrentAnswer) {
    ASSERT_TRUE(sim.start({"--quote", "sh600010=包钢股份,2.180,2.170"}))
        << sim.errorString().toStdString();
    ASSERT_EQ(fetch("sh600010", kRotationMinimumLength), QuoteOutcome::Fields);
    // The name field stays in GBK bytes, so it is decoded before comparing.
    EXPECT_EQ(fromGbk(fields.at(0)), QStringLiteral("包钢股份"));
    EXPECT_EQ(fields.at(2), "2.180");
    EXPECT_EQ(fields.at(3), "2.170");
    // 2.170 against 2.180 is a change of -0.4587 %, which the formatter truncates to -0.45.
    EXPECT_EQ(fields.n, 32);
    EXPECT_EQ(formatPercentChange(fields.at(3), fields.at(2)), "-0.45");
    EXPECT_EQ(statusTexts, QStringList{kFetching});
    EXPECT_EQ(sim.requestCount(), 1);
}

// One simulator setup per case. requests is the count the simulator must have logged, and
// statusTexts is every text the callback received, in order.
struct AnswerCase {
    const char* name;
    QStringList simArgs;
    QByteArray key;
    QuoteOutcome outcome;
    int requests;
    QStringList statusTexts;
};

// Names the case in gtest's failure output by its name instead of a byte dump.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class FetchAnswers : public FetchQuoteTest, public testing::WithParamInterface<AnswerCase> {};

// fetchQuote returns synchronously and the simulator logs a request before answering it, so
// the count is final when the call returns.
TEST_P(FetchAnswers, EndWithOutcomeAfterRequests) {
    const AnswerCase& c = GetParam();
    ASSERT_TRUE(sim.start(c.simArgs)) << sim.errorString().toStdString();
    EXPECT_EQ(fetch(c.key), c.outcome);
    EXPECT_EQ(sim.requestCount(), c.requests);
    EXPECT_EQ(statusTexts, c.statusTexts);
}

// A fault suffixed #n spoils only the first n answers, so #2 ends with fields on the third request
// and #4 on the fifth. An unlimited bad date gives up after five requests with the second status
// text, while an unknown key or no quotes is only too short and is not asked again.
const AnswerCase kAnswerCases[] = {
    {"current", {}, "sz000001", QuoteOutcome::Fields, 1, {kFetching}},
    {"unknownKey", {}, "sh999999", QuoteOutcome::TooShort, 1, {kFetching}},
    {"noQuotes", {"--fault", "no-quotes"}, "sh600010", QuoteOutcome::TooShort, 1, {kFetching}},
    {"badDate",
     {"--fault", "bad-date@sh600010"},
     "sh600010",
     QuoteOutcome::NoCurrentDate,
     5,
     {kFetching, kNoCurrentDate}},
    // Only the date's form is checked, not its age.
    {"oldDate",
     {"--fault", "old-date:2019-06-28"},
     "sh600010",
     QuoteOutcome::Fields,
     1,
     {kFetching}},
    {"extraField",
     {"--fault", "extra-field"},
     "sh600010",
     QuoteOutcome::NoCurrentDate,
     5,
     {kFetching, kNoCurrentDate}},
    {"fortyFields",
     {"--fault", "many-fields:40"},
     "sh600010",
     QuoteOutcome::NoCurrentDate,
     5,
     {kFetching, kNoCurrentDate}},
    {"badDateTwiceThenCurrent",
     {"--fault", "bad-date@sh600010#2"},
     "sh600010",
     QuoteOutcome::Fields,
     3,
     {kFetching}},
    {"badDateFourTimesThenCurrent",
     {"--fault", "bad-date#4"},
     "sh600010",
     QuoteOutcome::Fields,
     5,
     {kFetching}},
    {"notGbkName", {"--fault", "bad-gbk"}, "sh600010", QuoteOutcome::Fields, 1, {kFetching}},
};

// The lambda makes each case's name part of the test name.
INSTANTIATE_TEST_SUITE_P(Simulator, FetchAnswers, testing::ValuesIn(kAnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* fault;
    // Upper bound on the requests logged for the fault; only drop allows two.
    int maxRequests;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.fault;
}

class FetchErrors : public FetchQuoteTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(FetchErrors, LeaveWithoutAnotherAttempt) {
    ASSERT_TRUE(sim.start({"--fault", GetParam().fault})) << sim.errorString().toStdString();
    EXPECT_THROW(fetch("sh600010"), HttpError);
    EXPECT_GE(sim.requestCount(), 1);
    EXPECT_LE(sim.requestCount(), GetParam().maxRequests);
    // The throw leaves after the first status text, so no error text is reported through the
    // callback.
    EXPECT_EQ(statusTexts, QStringList{kFetching});
}

// A GET whose connection closes before any answer is sent once more by Qt itself, as HTTP/1.1
// allows for idempotent requests; fetchQuote makes no attempt of its own.
INSTANTIATE_TEST_SUITE_P(Simulator, FetchErrors,
                         testing::Values(ErrorCase{"status:500", 1}, ErrorCase{"drop", 2},
                                         ErrorCase{"truncate", 1}, ErrorCase{"redirect", 1}));

TEST_F(FetchQuoteTest, TypedTextStaysInsideTheKey) {
    ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
    // The key's space, slash and question mark are percent-encoded into one path segment, and the
    // simulator decodes them back to the typed key. No quote exists for it, so the answer is too
    // short.
    EXPECT_EQ(fetch("sh60 0/1?x"), QuoteOutcome::TooShort);
    const QList<QJsonObject> log = sim.requestLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].value("target").toString(), "/list=sh60%200%2F1%3Fx");
    EXPECT_EQ(log[0].value("key").toString(), "sh60 0/1?x");
}

TEST_F(FetchQuoteTest, FiguresThatAreNoNumbersReachTheFormatter) {
    ASSERT_TRUE(sim.start({"--fault", "zero-previous@sh600010", "--fault", "bad-current@sh600000"}))
        << sim.errorString().toStdString();
    // fetchQuote returns Fields without reading the figures. A zero previous close, and a current
    // price of n/a, fail only when formatPercentChange gets them, as FigureError.
    ASSERT_EQ(fetch("sh600010"), QuoteOutcome::Fields);
    EXPECT_THROW(formatPercentChange(fields.at(3), fields.at(2)), FigureError);
    ASSERT_EQ(fetch("sh600000"), QuoteOutcome::Fields);
    EXPECT_EQ(fields.at(3), "n/a");
    EXPECT_THROW(formatPercentChange(fields.at(3), fields.at(2)), FigureError);
}

} // namespace
