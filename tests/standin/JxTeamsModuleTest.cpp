// The stand-in's team and record actions of module "jx": one switch per student, joining,
// coach photos beneath the school address, records for any student id, the payment page.

#include "standin/Jx.h"
#include "StandinFixture.h"

namespace qy::standin::test {
namespace {

using platform::Value;

// Drives the "jx" actions of a running server over HTTP and checks the decoded replies. Calls go
// through result(), which posts a form and hands back just the envelope's "result" member;
// switchTo() builds the team-change form on top of it. The tests mix calls that change a student
// with calls that read one, so the order of the lines matters: a switch or join that succeeds is
// what later checks look at.
class JxTeamsModuleTest : public StandinTest {
protected:
    // The HTTP status and the envelope's error text are dropped here; a test that needs them has
    // to call post() itself.
    Value result(const std::string& action, const Fields& form = {}) {
        return json(post(root() + "/jx/" + action, form))["result"];
    }
    // The old team comes from the caller and isn't looked up, so after 一队 to 二队 the next call
    // names 二队 as `from`.
    Value switchTo(const std::string& student, const std::string& from, const std::string& to) {
        return result("updateTeam", {{"strStuId", student}, {"strReason", "无可预约时间"},
                                     {"strTeamNameNew", to}, {"strTeamNameOld", from}});
    }
};

TEST_F(JxTeamsModuleTest, AStudentSwitchesOnceAndTheSchoolAccountFollows) {
    EXPECT_EQ(result("checkUpdateTeam", {{"strStuId", "S2024001"}})["canStr"].stringValue(), "Y");
    // The two refused tries come first on purpose: they must not use up the one switch, and the
    // try to 二队 after them still succeeds.
    EXPECT_EQ(switchTo("S2024001", "一队", "一队")["success"].stringValue(), "N") << "to the team it is in";
    EXPECT_EQ(switchTo("S2024001", "一队", "四队")["success"].stringValue(), "N") << "to no team";
    EXPECT_EQ(switchTo("S2024001", "一队", "二队")["success"].stringValue(), "Y");
    EXPECT_EQ(jxStudent(server, "S2024001")["stuInfo"]["teamName"].stringValue(), "二队");
    // canStr holds either Y or the whole text of the refusal, so it can't be read as a plain
    // yes/no flag.
    EXPECT_EQ(result("checkUpdateTeam", {{"strStuId", "S2024001"}})["canStr"].stringValue(), "您已更换过一次团队，不能再次更换！");
    // 三队 is a team that can be joined, so this refusal comes from the switch already used and not
    // from the team's name.
    EXPECT_EQ(switchTo("S2024001", "二队", "三队")["success"].stringValue(), "N");
    // another student still may
    EXPECT_EQ(result("checkUpdateTeam", {{"strStuId", "S2024002"}})["canStr"].stringValue(), "Y");
}

TEST_F(JxTeamsModuleTest, AStudentWithoutATeamJoinsOneAndRatesItsCoaches) {
    EXPECT_EQ(result("insertTeam", {{"strStuId", "S2024003"}, {"strTeamName", "三队"}})["success"].stringValue(), "Y");
    EXPECT_EQ(jxStudent(server, "S2024003")["stuInfo"]["teamName"].stringValue(), "三队");
    Value coaches = result("getTeachersPJ", {{"strStuId", "S2024003"}, {"strStage", "场外训练满意度调查"}})["array"];
    ASSERT_EQ(coaches.count(), 2u);
    EXPECT_EQ(coaches[0]["no"].stringValue(), "J3001");
    auto rate = [&](const Fields& extra) {
        Fields form = {{"strTeaNo", "J3001"}, {"strStuId", "S2024003"}, {"strStage", "x"}};
        form.insert(form.end(), extra.begin(), extra.end());
        return result("TeacherPJ", form)["success"].stringValue();
    };
    // 好 passes without a text, 差 with strJXTD alone is refused, and 一般 passes once strJXTD and
    // strJXJN are both there.
    EXPECT_EQ(rate({{"strPingJ", "好"}}), "Y");
    EXPECT_EQ(rate({{"strPingJ", "差"}, {"strJXTD", "迟到"}}), "N") << "the lower grades need both texts";
    EXPECT_EQ(rate({{"strPingJ", "一般"}, {"strJXTD", "迟到"}, {"strJXJN", "一般"}}), "Y");
    // 很好 contains the accepted 好 and is still refused: a grade has to match as a whole.
    EXPECT_EQ(rate({{"strPingJ", "很好"}}), "N");
}

TEST_F(JxTeamsModuleTest, TeamsCoachesAndPhotosBeneathTheSchoolAddress) {
    Value teams = result("getTeaTeamNames")["lists"];
    ASSERT_EQ(teams.count(), 3u);
    Value figures = result("getTeamInfo", {{"strTeamName", "一队"}});
    EXPECT_EQ(figures["intepassrate"].stringValue(), "70.5");
    EXPECT_TRUE(result("getTeamInfo", {{"strTeamName", "四队"}}).isNull());
    Value members = result("getTeamMember", {{"strTeamName", "二队"}})["lists"];
    ASSERT_EQ(members.count(), 2u);
    // Despite its name, a member's teamnum is the coach number that GetTeacherInfo takes; the
    // equal names show that both replies mean the same coach.
    Value coach = result("GetTeacherInfo", {{"strTeaNo", members[0]["teamnum"].stringValue()}});
    EXPECT_EQ(coach["teachername"], members[0]["name"]);
    const std::string school = json(post(root() + "/jx/getSchools"))["result"]["array"][0]["wsUrl"].stringValue();
    // wsUrl is a full address and `client` is already bound to the server, so the base address is
    // cut off and only the path is requested.
    auto photo = client->Get((school.substr(server.baseUrl().size()) + "/" + coach["photourl"].stringValue()).c_str());
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->status, 200);
    EXPECT_EQ(photo->get_header_value("Content-Type"), "image/png");
}

TEST_F(JxTeamsModuleTest, RecordsForAnyStudentAndThePaymentPage) {
    for (const char* action : {"getExamList", "getCostList", "getBusList"}) {
        EXPECT_EQ(result(action, {{"strStuId", "anyone"}})["array"].count(), 3u) << action;
        EXPECT_EQ(result(action)["array"].count(), 0u) << action << " without a student";
    }
    Value costs = result("getCostList", {{"strStuId", "anyone"}});
    EXPECT_EQ(costs["totlecost"]["wsmon"].stringValue(), "1450.00");
    EXPECT_EQ(costs["array"][1]["chagedate"].stringValue(), jxDate(-44));

    // The %26 keeps the ampersand inside strStuId, which decodes to a&b; the page must then escape
    // it again for HTML.
    auto page = client->Get((root() + "/jx/pay.jsp?strId=F1&strSumXS=2&strStuId=a%26b&webUrl=x").c_str());
    ASSERT_TRUE(page);
    // Leaves host and port only, because the page's links write the scheme their own way, without
    // the colon.
    const std::string host = server.baseUrl().substr(std::string("http://").size());
    EXPECT_NE(page->body.find("学员：a&amp;b"), std::string::npos) << page->body;
    EXPECT_NE(page->body.find("href=\"appinterface://https//" + host + "/paysite/pay?order=F1\""), std::string::npos);
    EXPECT_NE(page->body.find("href=\"appinterface://http//" + host), std::string::npos);
}

}  // namespace
}  // namespace qy::standin::test
