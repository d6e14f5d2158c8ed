/*
 * Tests the engine's frame loop and the application queries next to it. The loop tests build an
 * Engine first, create scenes and components through the static SceneManager, and then advance
 * frames with StepFrame and a chosen delta, or with Run. What happened is read back from a log of
 * strings, so one vector comparison checks both which callbacks ran and their order. The
 * Application tests instead swap in system facts with a fixed locale and look at the language
 * derived from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "tests/support/fixed_system_facts.h"

namespace engine {
namespace {

// Holds a reference to the test's log, so the vector must outlive the component. That is why the
// tests declare the log before the engine.
struct Stepper : Component {
  explicit Stepper(std::vector<std::string>& log) : log(log) {}
  std::vector<std::string>& log;
  void Start() override { log.push_back("Start"); }
  void FixedUpdate() override { log.push_back("FixedUpdate"); }
  void Update() override { log.push_back("Update"); }
  void LateUpdate() override { log.push_back("LateUpdate"); }
};

TEST(FrameLoop, PhasesRunInTheirOrder) {
  std::vector<std::string> log;
  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
  GameObject& go = scene.CreateGameObject("go");
  go.AddComponent<Stepper>(log);
  // Logs from inside the scene's build callback, which shows at what point of the frame the queued
  // load is carried out.
  SceneManager::RegisterScene("Next", [&](Scene&) { log.push_back("SceneLoaded"); });
  // The phase's integer value goes into the entry, so the expected Hook0 to Hook3 also pin the
  // enum values of Input, Audio, Render and EndOfFrame as 0, 1, 2 and 3.
  for (auto phase : {FramePhase::Input, FramePhase::Audio, FramePhase::Render, FramePhase::EndOfFrame}) {
    engine.AddFrameHook(phase, [&log, phase] { log.push_back("Hook" + std::to_string(static_cast<int>(phase))); });
  }
  // Takes its log as a pointer filled in after AddComponent, so the log must be assigned before
  // the object is destroyed, because OnDestroy dereferences it.
  struct Dying : Component {
    std::vector<std::string>* log;
    void OnDestroy() override { log->push_back("Destroyed"); }
  };
  scene.CreateGameObject("dying").AddComponent<Dying>().log = &log;
  // The object made last is expected at the back of the root list, so this picks "dying" and not
  // "go". Creating another root object in between would destroy the wrong one.
  Destroy(*scene.GetRootGameObjects().back());
  SceneManager::LoadScene("Next", LoadSceneMode::Additive);

  // One frame of 0.02 s is exactly one fixed step, so FixedUpdate shows up once. The destruction
  // and the load were both requested before the frame, yet are expected only after the last hook,
  // destruction first.
  engine.StepFrame(0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"Hook0", "Start", "FixedUpdate", "Update", "LateUpdate", "Hook1",
                                           "Hook2", "Hook3", "Destroyed", "SceneLoaded"}));
}

// Hooks added without an order are expected to run between -1 and 5, and equal orders keep the
// order of adding: a0 and d0 stay in that sequence although b5 and c-1 were added between them.
TEST(FrameLoop, HooksOfAPhaseRunByOrderThenAsAdded) {
  std::vector<std::string> log;
  Engine engine;
  engine.AddFrameHook(FramePhase::Render, [&log] { log.push_back("a0"); });
  engine.AddFrameHook(FramePhase::Render, [&log] { log.push_back("b5"); }, 5);
  engine.AddFrameHook(FramePhase::Render, [&log] { log.push_back("c-1"); }, -1);
  engine.AddFrameHook(FramePhase::Render, [&log] { log.push_back("d0"); });
  engine.StepFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"c-1", "a0", "d0", "b5"}));
}

TEST(FrameLoop, FixedStepsComeFromAnAccumulatorOfScaledTime) {
  std::vector<std::string> log;
  Engine engine;
  SceneManager::CreateScene("Test").CreateGameObject("go").AddComponent<Stepper>(log);
  // Counting also empties the log, so each call covers only the frames stepped since the previous
  // call.
  auto fixedSteps = [&] {
    auto n = std::count(log.begin(), log.end(), "FixedUpdate");
    log.clear();
    return n;
  };
  // With a fixed step of 0.02 s, the first 0.03 s give one step and leave 0.01 s. The next 0.03 s
  // make 0.04 s, which is two steps with nothing left.
  engine.StepFrame(0.03);
  EXPECT_EQ(fixedSteps(), 1);
  engine.StepFrame(0.03);  // 0.01 carried over
  EXPECT_EQ(fixedSteps(), 2);
  Time::SetTimeScale(0.0f);
  // At scale zero nothing reaches the accumulator, so five frames give no fixed step, while the
  // unscaled delta still reports the real 0.05 s.
  engine.StepFrames(5, 0.05);
  EXPECT_EQ(fixedSteps(), 0);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.05f);
  Time::SetTimeScale(2.0f);
  // 0.02 s at double speed is 0.04 s of scaled time, so two steps. Each fixed step of 0.02 s then
  // spans only 0.01 s of unscaled time, which is the value checked below.
  engine.StepFrame(0.02);
  EXPECT_EQ(fixedSteps(), 2);
  EXPECT_FLOAT_EQ(Time::fixedUnscaledDeltaTime(), 0.01f);
}

TEST(FrameLoop, LongFramesAreClampedAndTimeAccumulates) {
  Engine engine;
  engine.StepFrame(2.0);
  EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
  EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 2.0);  // the real clock is not clamped
  // A quarter of a second must pass the clamp unchanged, so the total is the clamped first frame
  // plus 0.25. The unscaled total has to agree, which means the clamp applies to it as well.
  engine.StepFrame(0.25);
  EXPECT_EQ(Time::frameCount(), 2);
  EXPECT_NEAR(Time::time(), Time::maximumDeltaTime() + 0.25, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), Time::time(), 1e-6);
}

// Quit is called during the third Update. The count must stay at 3, so no further frame may start,
// and OnApplicationQuit must have reached the component by the time Run returns. The reference q
// is read after Run, so the scene has to keep the component alive until then.
TEST(FrameLoop, RunStopsOnQuitAndNotifiesQuit) {
  struct Quitter : Component {
    int frames = 0;
    bool quitSeen = false;
    void Update() override {
      if (++frames == 3) Application::Quit();
    }
    void OnApplicationQuit() override { quitSeen = true; }
  };
  Engine engine(EngineOptions{std::make_shared<SteadyClock>()});
  Quitter& q = SceneManager::CreateScene("Test").CreateGameObject("q").AddComponent<Quitter>();
  engine.Run();
  EXPECT_EQ(q.frames, 3);
  EXPECT_TRUE(q.quitSeen);
}

TEST(Application, EveryListedLanguageComesFromItsLocale) {
  struct Row {
    const char* locale;
    const char* language;
  };
  // A bare "zh" gives plain Chinese, while a region or script selects the simplified or
  // traditional form, with either an underscore or a hyphen as separator. Several locales may
  // share one language, as nb and nn do, and a locale without a language of its own, such as
  // ga_IE, falls back to English.
  const Row rows[] = {
      {"af_ZA", "Afrikaans"},   {"ar_EG", "Arabic"},       {"eu_ES", "Basque"},
      {"be_BY", "Belarusian"},  {"bg_BG", "Bulgarian"},    {"ca_ES", "Catalan"},
      {"zh", "Chinese"},        {"zh_CN", "ChineseSimplified"}, {"zh_SG", "ChineseSimplified"},
      {"zh_Hans", "ChineseSimplified"}, {"zh_TW", "ChineseTraditional"}, {"zh_HK", "ChineseTraditional"},
      {"zh-Hant-TW", "ChineseTraditional"}, {"cs_CZ", "Czech"}, {"da_DK", "Danish"},
      {"nl_NL", "Dutch"},       {"en_GB", "English"},      {"et_EE", "Estonian"},
      {"fo_FO", "Faroese"},     {"fi_FI", "Finnish"},      {"fr_CA", "French"},
      {"de_AT", "German"},      {"el_GR", "Greek"},        {"he_IL", "Hebrew"},
      {"hu_HU", "Hungarian"},   {"is_IS", "Icelandic"},    {"id_ID", "Indonesian"},
      {"it_IT", "Italian"},     {"ja_JP", "Japanese"},     {"ko_KR", "Korean"},
      {"lv_LV", "Latvian"},     {"lt_LT", "Lithuanian"},   {"nb_NO", "Norwegian"},
      {"nn_NO", "Norwegian"},   {"pl_PL", "Polish"},       {"pt_BR", "Portuguese"},
      {"ro_RO", "Romanian"},    {"ru_RU", "Russian"},      {"hr_HR", "SerboCroatian"},
      {"sr_RS", "SerboCroatian"}, {"sk_SK", "Slovak"},     {"sl_SI", "Slovenian"},
      {"es_MX", "Spanish"},     {"sv_SE", "Swedish"},      {"th_TH", "Thai"},
      {"tr_TR", "Turkish"},     {"uk_UA", "Ukrainian"},    {"vi_VN", "Vietnamese"},
      {"ga_IE", "English"},     {"POSIX", "English"},      {"", "English"},
  };
  auto facts = std::make_shared<testing_support::FixedSystemFacts>();
  Application::SetSystemFacts(facts);
  // The locale is changed in place on the shared facts object, so systemLanguage has to read it
  // again on each call and must not cache an earlier answer.
  for (const Row& row : rows) {
    facts->locale.assign(row.locale);
    EXPECT_EQ(Application::systemLanguage(), row.language) << row.locale;
  }
  // The facts are set through a static member and would otherwise stay in place for whichever test
  // runs next.
  Application::SetSystemFacts(nullptr);
}

TEST(Application, SystemFactsSeamAndLanguageFromLocale) {
  auto facts = std::make_shared<testing_support::FixedSystemFacts>();
  facts->locale = std::string("fr_FR");
  Application::SetSystemFacts(facts);
  EXPECT_EQ(Application::systemLanguage(), "French");
  facts->locale.clear();  // assigning a literal here trips a false -Wrestrict in GCC 12
  facts->locale += 'C';
  EXPECT_EQ(Application::systemLanguage(), "English");
  Application::SetSystemFacts(nullptr);

  // 100 ns ticks since 0001-01-01: the Unix epoch lies 62135596800 s after it.
  HostSystemFacts host;
  // Ten million ticks make one second, so the division gives whole seconds since year 1. A tick
  // count of 621355968000000000 would come out as Unix second 0.
  std::int64_t unixSeconds = host.UtcNowTicks() / 10'000'000 - 62135596800LL;
  std::int64_t expected = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  // The two clocks are read one after the other and both values are cut to whole seconds, so they
  // may differ slightly even when both are right.
  EXPECT_NEAR(static_cast<double>(unixSeconds), static_cast<double>(expected), 2.0);
}

}  // namespace
}  // namespace engine
