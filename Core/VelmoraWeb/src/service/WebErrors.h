// The module error numbers that the web service raises with uerNoError
// (uerErrors.h) under the module's name; their texts are the module's
// string resources (resources/VelmoraWeb.lproj), and travel to the client
// in every error answer beside the number.

#ifndef VELMORA_WEB_WEB_ERRORS_H
#define VELMORA_WEB_WEB_ERRORS_H

// The request is no HTTP request the service reads (400).
constexpr int kwebErrMalformedRequest = 1;
// The request has no session, or its session has ended (401).
constexpr int kwebErrNoSession = 2;
// A change was asked for without the session's token in X-CSRF-Token (403).
constexpr int kwebErrNoCsrfToken = 3;
// No page or call at this address (404).
constexpr int kwebErrNoSuchPath = 4;
// The address has no call of this method (405).
constexpr int kwebErrMethodNotAllowed = 5;
// A body the service reads must be JSON (415).
constexpr int kwebErrNotJSON = 6;
// The body is no JSON of the form the call takes; the parameter says what
// it lacks (400).
constexpr int kwebErrBadBody = 7;
// A parameter of the address has no value the call takes; the parameter
// names it (400).
constexpr int kwebErrBadParameter = 8;
// No catalog of this name is served to the user (404).
constexpr int kwebErrNoSuchCatalog = 9;
// No record of this ID is there for the user (404).
constexpr int kwebErrNoSuchRecord = 10;
// The catalog has no field of this name that the user may see, or may
// change (400).
constexpr int kwebErrNoSuchField = 11;
// The record has no thumbnail, or no preview can be made of its asset (404).
constexpr int kwebErrNoPicture = 12;
// The user may not read the catalog's assets (403).
constexpr int kwebErrNoAssetRight = 13;
// The range asked for lies outside the asset (416).
constexpr int kwebErrBadRange = 14;
// Too many failed logins: the parameter says in how many seconds to try
// again (429).
constexpr int kwebErrThrottled = 15;
// The request's body or head is larger than the service reads (413).
constexpr int kwebErrTooLarge = 16;
// A request with a Transfer-Encoding; the service reads bodies with a
// Content-Length only (411).
constexpr int kwebErrLengthRequired = 17;
// A value given for a field is not of the field's type; the parameter
// names the field (400).
constexpr int kwebErrBadValue = 18;
// The service could not do what the request asked (500).
constexpr int kwebErrFailed = 19;

#endif  // VELMORA_WEB_WEB_ERRORS_H
