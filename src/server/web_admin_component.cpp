/*
 * Answers the requests of the web administration. HandleGet and HandlePost let the user database
 * do its maintenance, dispatch on the start of the page name and then finish the HTML, where the
 * internal statuses decide whether a page end is added. Login runs in two halves: Login checks
 * everything but the password and defers the answer, and FinishLogin completes it once the worker
 * has compared the hash. The session's form token ties the forms to the POSTs that change
 * something. Start has to succeed before requests arrive, and page builders must be registered for
 * the inner pages to show more than an error.
 */
#include "server/web_admin_component.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "core/local_clock.h"
#include "core/safe_names.h"
#include "core/text_replace.h"
#include "core/text_trim.h"
#include "platform/disk_path.h"
#include "platform/text_encoding.h"
#include "server/http_form.h"
#include "server/log_text.h"
#include "server/web_admin_frame.h"

namespace qorvex {

namespace {

// The inner pages; "dynamicImage.jpg" is read only by GET.
constexpr std::array<std::string_view, 7> kInnerPages = {
    "main.html",       "map.html",        "console.html",    "players.html",
    "settings.html",   "statistics.html", "dynamicImage.jpg"};
// Must be spelled as in kInnerPages, because IsInnerPage compares the two to keep the picture out
// of POST.
constexpr std::string_view kChartPicture = "dynamicImage.jpg";
// Divided by 86400 where it is used, since LocalNow counts in days: 60 s is about 0.000694.
constexpr double kLoginLockSeconds = 60;

struct TStaticType {
  std::string_view Extension;  // lower case
  TResponseType Type;
};
// Compared with the end of the name, so the order doesn't matter: "a.html" doesn't end in ".htm".
constexpr std::array<TStaticType, 7> kStaticTypes = {{{".jpg", rtJpegImage},
                                                      {".gif", rtGifImage},
                                                      {".html", rtHTML},
                                                      {".htm", rtHTML},
                                                      {".js", rtJScript},
                                                      {".png", rtPNG},
                                                      {".css", rtCSS}}};

// substr cuts at the end of Text, so a Text shorter than Start compares unequal instead of
// failing.
bool StartsWith(std::string_view Text, std::string_view Start) {
  return Text.substr(0, Start.size()) == Start;
}

// Matches by start, so anything may follow the page name. FindBuilder matches the same way, which
// keeps the two in step.
bool IsInnerPage(const std::string& Page, bool Post) {
  return std::any_of(kInnerPages.begin(), kInnerPages.end(), [&](std::string_view Name) {
    return StartsWith(Page, Name) && !(Post && Name == kChartPicture);
  });
}

TResponseType StaticFileType(const std::string& Path) {
  const std::string Lower = LowerCaseAscii(Path);
  for (const TStaticType& Entry : kStaticTypes) {
    // The size test comes first: for a name shorter than the extension the subtraction would wrap
    // round and compare would throw.
    if (Lower.size() >= Entry.Extension.size() &&
        Lower.compare(Lower.size() - Entry.Extension.size(), Entry.Extension.size(),
                      Entry.Extension) == 0) {
      return Entry.Type;
    }
  }
  return rtText;
}

std::string Quote(const std::string& Text) { return "\"" + Text + "\""; }

// Steps 4 and 5 of an HTML answer: the page end unless complete; 1000 is sent as 200.
void FinishHtmlAnswer(THTTPPageAnswer& Answer) {
  // Has to run before the status is rewritten below; once 1000 has become 200, a complete page
  // would get a second page end. Other statuses, 404 included, get the end here.
  if (Answer.ResponseType == rtHTML && Answer.ResponseStatus != kStatusComplete) {
    Answer.ResponseData += PageEnd(Answer.User != nullptr);
  }
  if (Answer.ResponseStatus == kStatusComplete) Answer.ResponseStatus = 200;
}

}  // namespace

// The sizes are compared first because sodium_memcmp reads Sent.size() bytes from both sides. An
// empty token is refused even if the session's own token is empty.
bool FormTokenMatches(const TRegisteredIPListEntry* Session, const std::string& Sent) {
  return Session && !Sent.empty() && Sent.size() == Session->FormToken.size() &&
         sodium_memcmp(Sent.data(), Session->FormToken.data(), Sent.size()) == 0;
}

// The server's callbacks and the log sink capture this, so the object must stay at its address. A
// package that can't be opened doesn't stop construction: pages still work, and static files
// answer 404.
TWebAdminComponent::TWebAdminComponent(TWebAdminHost& Host, const std::string& ProgramFolderText,
                                       TWebAdminPasswordWorker::TCheck Check)
    : host_(Host), worker_(std::move(Check)) {
  server_.IPList().SessionTimeout = kWebAdminSessionTimeout;
  server_.UserDataBase().SetLogSink([this](const std::string& Text) { host_.Log(Text); });
  server_.OnHTTPGetPage = [this](const THTTPRequest& Request, THTTPPageAnswer& Answer) {
    HandleGet(Request, Answer);
  };
  server_.OnHTTPPostPage = [this](const THTTPRequest& Request, THTTPPageAnswer& Answer) {
    HandlePost(Request, Answer);
  };
  packageOpened_ =
      package_.OpenPackageFile(DiskPath(ProgramFolderText + "Data\\WebAdmin\\WebAdmin.qWa").string()) &&
      !package_.IsDamaged();
  if (packageOpened_) {
    package_.SetCurrentFolder(package_.RootFolder.get());
  } else {
    package_.Close();
  }
}

// The handlers use the members, so the server stops while all of them still exist.
TWebAdminComponent::~TWebAdminComponent() { server_.Stop(); }

// The hash is checked before anything is touched, so a bad one leaves a running server and its
// sessions as they were. After that the accounts are replaced and the old server stopped, so a
// failed bind leaves no server running.
bool TWebAdminComponent::Start(uint16_t Port, const std::string& UserName,
                               const std::string& PasswordHash, const std::string& Address) {
  if (!IsWebAdminPasswordHash(PasswordHash)) {
    host_.Log("WebAdmin: no password set");
    return false;
  }
  TUserDataBase& Users = server_.UserDataBase();
  Users.Clear();
  Users.AddUser(UserName, UserName, kAdministratorRights, PasswordHash);
  server_.IPList().Clear();
  server_.Stop();
  try {
    server_.Start(Port, Address);
  } catch (const std::runtime_error& Error) {
    host_.Log(std::string("WebAdmin: ") + Error.what());
    return false;
  }
  host_.Log("WebAdmin: Listening on " + ListenPlaceText("TCP", server_.ServerPort(), Address));
  return true;
}

void TWebAdminComponent::Stop() { server_.Stop(); }

// When several registered starts match a page, the first one registered wins. Registering is not
// enough for a name missing from kInnerPages, because the dispatch asks IsInnerPage first.
void TWebAdminComponent::RegisterPage(const std::string& NameStart, TWebAdminPageBuilder Builder) {
  builders_.emplace_back(NameStart, std::move(Builder));
}

// The pointer leads into builders_, so a later RegisterPage may invalidate it; use it at once and
// don't store it.
TWebAdminPageBuilder* TWebAdminComponent::FindBuilder(const std::string& Page) {
  for (auto& [NameStart, Builder] : builders_) {
    if (StartsWith(Page, NameStart)) return &Builder;
  }
  return nullptr;
}

// The time covers the dispatch alone, not the maintenance before it or the replacement after it.
void TWebAdminComponent::HandleGet(const THTTPRequest& Request, THTTPPageAnswer& Answer) {
  server_.UserDataBase().Maintain(server_.IPList().Count());
  const auto Begun = std::chrono::steady_clock::now();
  DispatchGet(Request.Page, Answer);
  const std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Begun;
  const std::string CreationTime = fmt::format("Created in {:.2f} ms", Took.count());
  // A page with status 1001 gets its time filled in, for example "Created in 3.14 ms", and drops
  // to 1000, so FinishHtmlAnswer adds no page end and sends 200.
  if (Answer.ResponseType == rtHTML && Answer.ResponseStatus == kStatusCompleteWithTime) {
    Answer.ResponseData = ReplaceAll(Answer.ResponseData, "%REPLACE:CREATIONTIME%", CreationTime);
    Answer.ResponseStatus = kStatusComplete;
  }
  FinishHtmlAnswer(Answer);
}

void TWebAdminComponent::HandlePost(const THTTPRequest& Request, THTTPPageAnswer& Answer) {
  server_.UserDataBase().Maintain(server_.IPList().Count());
  DispatchPost(Request.Page, Request.PostedData, Answer);
  // A deferred login has no page yet; its callback calls FinishHtmlAnswer once the page is built.
  if (!Answer.Deferred()) FinishHtmlAnswer(Answer);
}

void TWebAdminComponent::ShowLoginPage(const std::string& Message, THTTPPageAnswer& Answer) {
  // The form needs a token: the page starts a session when there is none.
  if (!Answer.Session) Answer.StartSession();
  Answer.ResponseData = LoginPage("login.html", Message, Answer.Session->FormToken);
}

// Without a session the logout form carries an empty token, which FormTokenMatches refuses.
void TWebAdminComponent::ShowIndexPage(THTTPPageAnswer& Answer) {
  Answer.ResponseData = IndexPage("index.html", Answer.Session ? Answer.Session->FormToken : "");
}

void TWebAdminComponent::ShowErrorPage(const std::string& Page, bool Inner,
                                       THTTPPageAnswer& Answer) {
  const bool LoggedIn = Answer.User != nullptr;
  Answer.ResponseData = Inner ? InnerErrorPage(Page, LoggedIn) : ErrorPage(Page, LoggedIn);
  Answer.ResponseStatus = 404;
}

// The answer is plain text, so FinishHtmlAnswer adds no page end to it. The page name comes from
// the client and goes through LogSafeText before it reaches the log.
void TWebAdminComponent::RefuseForm(const std::string& Page, THTTPPageAnswer& Answer) {
  host_.Log("WebAdmin: " + Quote(Answer.IPText) + " sent " + Quote(LogSafeText(Page)) +
            " without a valid form token");
  Answer.ResponseStatus = 403;
  Answer.ResponseType = rtText;
  Answer.ResponseData = std::string(kHTTPServerWord) + ": form token missing or wrong";
}

// An inner page asked for without a login shows the login page under the requested name, whether
// or not a builder exists. Names that match no branch end in the 404 page.
void TWebAdminComponent::DispatchGet(const std::string& Page, THTTPPageAnswer& Answer) {
  const bool LoggedIn = Answer.User != nullptr;
  // Logging out is a POST; a GET of the logout page (an old link) changes nothing.
  if (Page.empty() || Page == "index.html" || Page == "login.html" ||
      StartsWith(Page, "logout.html")) {
    if (LoggedIn) {
      ShowIndexPage(Answer);
    } else {
      ShowLoginPage("", Answer);
    }
  } else if (IsInnerPage(Page, false)) {
    TWebAdminPageBuilder* Builder = FindBuilder(Page);
    if (!LoggedIn) {
      ShowLoginPage("", Answer);
    } else if (Builder) {
      (*Builder)({Page, nullptr, Answer});
    } else {
      // Shown in a frame of the index: without the picture and the reload of the top window.
      ShowErrorPage(Page, true, Answer);
    }
  } else if (StartsWith(Page, "data")) {
    // The login page loads its style sheet, script and picture from below "data", so this branch
    // asks for no login. These files may be cached, unlike the pages.
    Answer.DisableCache = false;
    StaticFile(Page, Answer);
  } else {
    ShowErrorPage(Page, false, Answer);
  }
}

// Login and Logout check the form token themselves; for the inner pages it is checked here before
// the builder runs, so a builder can rely on a logged-in user and a matching token.
void TWebAdminComponent::DispatchPost(const std::string& Page, const std::string& PostedData,
                                      THTTPPageAnswer& Answer) {
  const bool LoggedIn = Answer.User != nullptr;
  if (Page == "login.html") {
    Login(PostedData, Answer);
  } else if (StartsWith(Page, "logout.html")) {
    Logout(Page, PostedData, Answer);
  } else if (IsInnerPage(Page, true)) {
    TWebAdminPageBuilder* Builder = FindBuilder(Page);
    if (!LoggedIn) {
      ShowLoginPage("", Answer);
    } else if (!FormTokenMatches(Answer.Session, GetFormField(PostedData, kFormTokenField))) {
      RefuseForm(Page, Answer);
    } else if (Builder) {
      (*Builder)({Page, &PostedData, Answer});
    } else {
      ShowErrorPage(Page, true, Answer);
    }
  } else {
    ShowErrorPage(Page, false, Answer);
  }
}

void TWebAdminComponent::Logout(const std::string& Page, const std::string& PostedData,
                                THTTPPageAnswer& Answer) {
  // With nobody logged in there is nothing to end, so the token isn't asked for and the login page
  // is simply shown.
  if (Answer.User) {
    if (!FormTokenMatches(Answer.Session, GetFormField(PostedData, kFormTokenField))) {
      RefuseForm(Page, Answer);
      return;
    }
    // The account is logged out before its session ends. The login page that follows starts a new
    // session if none is left, as its form needs a token.
    Answer.User->Logout();
    Answer.EndSession();
  }
  ShowLoginPage("", Answer);
}

// The checks run from cheap to costly: token, user name, lock, account, free place in the queue.
// Only a request that passes them all reaches the password worker, and each earlier exit answers
// at once.
void TWebAdminComponent::Login(const std::string& PostedData, THTTPPageAnswer& Answer) {
  const std::string IP = Quote(Answer.IPText);
  // Someone already logged in gets a 403 for a bad token, while anyone else gets a new session and
  // a fresh form to try again.
  if (!FormTokenMatches(Answer.Session, GetFormField(PostedData, kFormTokenField))) {
    if (Answer.User) {
      RefuseForm("login.html", Answer);
      return;
    }
    // A login page from before a restart or a lapsed session: a fresh form, and why.
    host_.Log("WebAdmin: " + IP + " sent a login form that has expired");
    Answer.StartSession();
    ShowLoginPage(kExpiredLoginFormText, Answer);
    return;
  }
  const std::string UserName = Trim(GetFormField(PostedData, "username"));
  if (UserName.empty()) {
    host_.Log("WebAdmin: " + IP + " tried to login without a user name");
    ShowLoginPage("Please enter the right username", Answer);
    return;
  }
  TLoginAttempts& Attempts = server_.IPList().Attempts(Answer.IPText);
  // The lock is worked out when the next login arrives, not by a timer. With 4 attempts, the
  // fourth failure brings the count to 0 and sets RenewalTime 60 s ahead; logins before then are
  // refused without extending it, and the first one after it starts again with 4.
  if (Attempts.AttemptsLeft <= 0) {
    if (Attempts.RenewalTime > LocalNow()) {
      host_.Log("WebAdmin: " + IP + " tried to login too often");
      ShowLoginPage("Too many failed logins. Please try again later", Answer);
      return;
    }
    Attempts.AttemptsLeft = kLoginAttempts;
  }
  TDataBaseEntry* User = server_.UserDataBase().FindUser(UserName);
  if (!User) {
    host_.Log("WebAdmin: " + IP + " tried to login with unkown user " + Quote(UserName));
    if (--Attempts.AttemptsLeft <= 0) Attempts.RenewalTime = LocalNow() + kLoginLockSeconds / 86400;
    ShowLoginPage("Please enter the right username", Answer);
    return;
  }
  // Tested before the count goes up, so at most 8 checks are outstanding. The refusal doesn't use
  // up one of the client's attempts.
  if (waitingLogins_ >= kMaxWaitingLogins) {
    host_.Log("WebAdmin: " + IP + " could not login: too many logins waiting");
    Answer.ResponseStatus = 503;
    Answer.ResponseType = rtText;
    Answer.ResponseData = std::string(kHTTPServerWord) + ": too many logins waiting";
    return;
  }
  // Paired with the decrement in the callback below; a path that missed it would use up a place
  // for good.
  ++waitingLogins_;
  // From here on HandlePost leaves the answer alone, and Finish is the way to complete it.
  THTTPFinish Finish = Answer.Defer();
  // The callback may run after this request has returned, so it copies the user name and takes
  // neither Answer nor User. The weak pointer tells whether the component still exists. The
  // waiting place is given back before Finish is called, so it doesn't depend on what Finish does.
  worker_.Verify(User->Password, GetFormField(PostedData, "password"),
                 [Alive = std::weak_ptr<TWebAdminComponent*>(alive_), Finish,
                  UserName](bool Matches) {
                   const std::shared_ptr<TWebAdminComponent*> Component = Alive.lock();
                   if (!Component) return;
                   TWebAdminComponent& Self = **Component;
                   --Self.waitingLogins_;
                   Finish([&Self, &UserName, Matches](THTTPPageAnswer& Late) {
                     Self.FinishLogin(UserName, Matches, Late);
                     FinishHtmlAnswer(Late);
                   });
                 });
}

// Attempts and account are looked up anew, because Start may have replaced the accounts while the
// password was being checked.
void TWebAdminComponent::FinishLogin(const std::string& UserName, bool Matches,
                                     THTTPPageAnswer& Answer) {
  const std::string IP = Quote(Answer.IPText);
  TLoginAttempts& Attempts = server_.IPList().Attempts(Answer.IPText);
  TDataBaseEntry* User = server_.UserDataBase().FindUser(UserName);
  // An account that has vanished in the meantime is treated as a wrong password and costs an
  // attempt too.
  if (!User || !Matches) {
    host_.Log("WebAdmin: " + IP + " tried to login with " + Quote(UserName) +
              " with invalid password");
    if (--Attempts.AttemptsLeft <= 0) Attempts.RenewalTime = LocalNow() + kLoginLockSeconds / 86400;
    ShowLoginPage("The password is wrong", Answer);
    return;
  }
  // A correct login forgets the failures counted for this address.
  Attempts.AttemptsLeft = kLoginAttempts;
  // Ends this client's own earlier session, logged in or not.
  TRegisteredIPListEntry& Session = Answer.StartSession();
  // One session per account: a correct login ends the account's other sessions (a lost cookie,
  // another browser), so the admin is never locked out by a session they cannot reach.
  for (const std::string& Earlier : server_.IPList().EndSessionsOf(User->Name)) {
    host_.Log("WebAdmin: The session of " + Quote(UserName) + " from " + Quote(Earlier) +
              " was ended by a new login");
  }
  // Closes the account's previous login before Login below records the new one.
  if (User->LoggedIn) User->EndLogin();
  host_.Log("WebAdmin: " + IP + " is logged in as " + Quote(UserName));
  // The session gets its account name only after the loop above; named earlier, it would be among
  // the sessions that EndSessionsOf is asked to end.
  Session.UserName = User->Name;
  Session.Rights = User->Rights;
  // FinishHtmlAnswer reads User after this returns: without it the index page would end without
  // the script that sets up its tabs.
  Answer.User = User;
  User->Login(Answer.IPText);
  ShowIndexPage(Answer);
}

void TWebAdminComponent::StaticFile(const std::string& Page, THTTPPageAnswer& Answer) {
  Answer.ResponseType = StaticFileType(Page);
  // The name is decoded and its slashes unified before IsConfinedRelativeName sees it, so the
  // check and the lookup work on the same text. For example, "data/img/a.jpg" becomes folder
  // "data\img" and file "a.jpg".
  std::string Path = DecodeFormValue(Page);
  std::replace(Path.begin(), Path.end(), '/', '\\');
  const size_t Separator = Path.rfind('\\');
  TFolderListEntry* Folder = nullptr;
  // If the package isn't open or the name is refused, Folder stays null and the request ends in
  // the 404 page.
  if (packageOpened_ && IsConfinedRelativeName(Path)) {
    Folder = Separator == std::string::npos ? package_.RootFolder.get()
                                            : package_.FindFolderByPath(Path.substr(0, Separator));
  }
  const std::string Name = Separator == std::string::npos ? Path : Path.substr(Separator + 1);
  if (Folder && Folder->ReadFileAsString(Name, Answer.ResponseData)) {
    // Marks the file as complete, so an HTML file from the package is sent with 200 and without an
    // added page end.
    Answer.ResponseStatus = kStatusComplete;
    return;
  }
  ShowErrorPage(Page, false, Answer);
}

}  // namespace qorvex
