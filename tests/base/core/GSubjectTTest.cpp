#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GString.h"
#include "base/core/GSubjectT.h"

namespace {

using Log = std::vector<std::string>;

struct Recorder : GObserverT<> {
    Recorder(Log& l, std::string n) : log(l), name(std::move(n)) {}
    void Update(GSubjectT<>*, int32_t aspect) override {
        log.push_back(name + ":" + std::to_string(aspect));
        if (onUpdate) onUpdate();
    }
    void Update(GSubjectT<>*) override { log.push_back(name); }
    Log& log;
    std::string name;
    std::function<void()> onUpdate;
};

TEST(GSubjectT, ObserversRunByPriorityThenAttachOrder) {
    Log log;
    GSubjectT<> subject;
    Recorder a(log, "a"), b(log, "b"), c(log, "c");
    subject.Attach(&a, 5);
    subject.Attach(&b, 10);
    subject.Attach(&c, 5);
    subject.Notify(7);
    EXPECT_EQ(log, (Log{"b:7", "a:7", "c:7"}));
    log.clear();
    subject.NotifyObservers();
    EXPECT_EQ(log, (Log{"b", "a", "c"}));

    // Same priority again: nothing moves. Another priority: moved behind the
    // observers of equal priority.
    subject.Attach(&b, 10);
    EXPECT_EQ(subject.GetObserverCount(), 3);
    subject.Attach(&b, 5);
    log.clear();
    subject.Notify(1);
    EXPECT_EQ(log, (Log{"a:1", "c:1", "b:1"}));
    EXPECT_EQ(b.GetSubjects().GetCount(), 1);
    subject.Attach(&a, -1);
    EXPECT_EQ(subject.GetObserverAt(2), &a);
    EXPECT_EQ(subject.GetPriorityAt(2), -1);
}

TEST(GSubjectT, ObserverThatDetachesItselfDoesNotStopTheWalk) {
    Log log;
    GSubjectT<> subject;
    Recorder a(log, "a"), b(log, "b"), c(log, "c");
    subject.Attach(&a, 3);
    subject.Attach(&b, 2);
    subject.Attach(&c, 1);
    b.onUpdate = [&] { subject.Detach(&b); };
    subject.Notify(0);
    EXPECT_EQ(log, (Log{"a:0", "b:0", "c:0"}));
    EXPECT_EQ(subject.GetObserverCount(), 2);
    EXPECT_EQ(b.GetSubjects().GetCount(), 0);

    // An observer that destroys a later one: the destroyed one is skipped.
    log.clear();
    auto doomed = std::make_unique<Recorder>(log, "d");
    subject.Attach(doomed.get(), 0);
    a.onUpdate = [&] { doomed.reset(); };
    subject.Notify(1);
    EXPECT_EQ(log, (Log{"a:1", "c:1"}));
    EXPECT_EQ(subject.GetObserverCount(), 2);
}

TEST(GSubjectT, SuspendedNotificationsAreDropped) {
    Log log;
    GSubjectT<> subject;
    Recorder a(log, "a");
    subject.Attach(&a, 0);
    subject.Suspend();
    subject.Suspend();
    subject.Notify(1);
    subject.Resume();
    subject.NotifyObservers();
    EXPECT_TRUE(log.empty());
    subject.Resume();
    EXPECT_FALSE(subject.IsSuspended());
    subject.Notify(2);
    EXPECT_EQ(log, (Log{"a:2"}));
}

struct Owned : GSubjectOwnedObject {
    Owned(Log& l, std::string n) : log(l), name(std::move(n)) {}
    ~Owned() override { log.push_back("delete " + name); }
    Log& log;
    std::string name;
};

TEST(GSubjectT, EitherSideMayGoFirst) {
    Log log;
    auto observer = std::make_unique<Recorder>(log, "o");
    {
        GSubjectT<> first, second;
        first.Attach(observer.get(), 0);
        second.Attach(observer.get(), 0);
        first.AddOwnedObject(std::make_unique<Owned>(log, "x"));
        first.AddOwnedObject(std::make_unique<Owned>(log, "y"));
        EXPECT_EQ(observer->GetSubjects().GetCount(), 2);
    }
    EXPECT_EQ(log, (Log{"delete y", "delete x"}));
    EXPECT_EQ(observer->GetSubjects().GetCount(), 0);

    GSubjectT<> subject;
    subject.Attach(observer.get(), 0);
    observer.reset();
    EXPECT_EQ(subject.GetObserverCount(), 0);
    subject.Notify(1);  // no dangling observer is called
}

struct TypedRecorder : GObserverT<GString, bool> {
    void Update(GSubjectT<GString, bool>* s, int32_t aspect, const GString& text, const bool& flag) override {
        subject = s;
        seen = std::to_string(aspect) + " " +
               std::string(text.GetBuffer().GetData(), text.GetBuffer().GetLength()) +
               (flag ? " true" : " false");
    }
    GSubjectT<GString, bool>* subject = nullptr;
    std::string seen;
};

struct PlainTyped : GObserverT<GString> {
    void Update(GSubjectT<GString>*) override { ++calls; }
    int calls = 0;
};

TEST(GSubjectT, TypedSubjectsCarryTheirValues) {
    GSubjectT<GString, bool> subject;
    TypedRecorder observer;
    subject.Attach(&observer, 0);
    subject.Notify(4, GString("name"), true);
    EXPECT_EQ(observer.subject, &subject);
    EXPECT_EQ(observer.seen, "4 name true");

    // Without an override the valued update forwards to the plain one.
    GSubjectT<GString> plainSubject;
    PlainTyped plain;
    plainSubject.Attach(&plain, 0);
    plainSubject.Notify(0, GString("x"));
    plainSubject.NotifyObservers();
    EXPECT_EQ(plain.calls, 2);
}

}  // namespace
