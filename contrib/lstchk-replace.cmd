@echo off
rem lstchk-replace.cmd [--max-drop=LIMIT] [--keep=K] [--] LISTING NEW-LISTING [TRASH-FILE]
rem
rem Checks LISTING with lstchk in the board's folder (the one holding
rem LSTCHK.CNF, the current directory) and puts NEW-LISTING in its place
rem only when lstchk ends with status 0, no more entries than --max-drop
rem allows went to TRASH-FILE (NOTFOUND.TXT by default), and LISTING still
rem has the size and time it had before the check. Anything else leaves
rem LISTING as it is and says why on the standard error.
rem
rem   --max-drop=N    replace only when at most N entries were not found
rem   --max-drop=P    with a percent sign after P: at most P percent of the
rem                   entries checked (5 percent by default)
rem   --max-drop=all  however many were not found
rem   --keep=K        keep the K newest generations of the old listing and of
rem                   the trash file: LISTING.YYYY-MM-DD (-2, -3 for a day's
rem                   later runs) and TRASH-FILE.YYYY-MM-DD beside it; default 7
rem
rem LISTING.old is a copy of the newest generation. LSTCHK names the program;
rem by default the lstchk.exe beside this script, else the one on the PATH.
rem
rem Exit status: lstchk's own when it is not 0 (nothing replaced); 0 replaced;
rem 2 refused before or after the check (a name, a failed step); 3 more
rem entries not found than --max-drop allows; 4 LISTING changed while it was
rem checked; 5 another run holds the board's lock (the folder
rem lstchk-replace.lock; delete it by hand after a run that was killed);
rem 6 replaced, but an older generation or LISTING.old could not be seen to.
rem
rem What cmd cannot do as the POSIX lstchk-replace does: the listing is told
rem unchanged by its size and its time to the minute (no file identity), a
rem second run refuses at once rather than waiting, and the counts are
rem reckoned in 32 bits (boards of up to 21 million entries). cmd takes an
rem equals sign for a blank between words, so --max-drop 4 is --max-drop=4.
setlocal EnableExtensions DisableDelayedExpansion
set "me=lstchk-replace"
set "maxdrop="
set "dropkind=percent"
set "dropvalue=5"
set "keep=7"
set "listing="
set "lock="

:options
set "arg=%~1"
if not defined arg goto usage
if "%arg%"=="--max-drop" (
  set "maxdrop=%~2"
  shift
  shift
  goto options
)
if "%arg%"=="--keep" (
  set "keep=%~2"
  shift
  shift
  goto options
)
if "%arg%"=="--" (
  shift
  goto names
)
set "head=%arg%##"
if "%head:~0,2%"=="--" goto usage

:names
set "listing=%~1"
set "new=%~2"
set "trash=%~3"
if not "%~4"=="" goto usage
if not defined new goto usage
if not defined trash set "trash=NOTFOUND.TXT"
call :digits "%keep%"
if errorlevel 1 goto usage
if %keep% lss 1 goto usage
if defined maxdrop call :classify_limit
if "%dropkind%"=="bad" goto usage
if "%dropkind%"=="percent" if %dropvalue% gtr 100 goto usage
if not exist "%listing%" (
  echo %me%: %listing%: no such listing>&2
  exit /b 2
)
if not defined LSTCHK set "LSTCHK=%~dp0lstchk.exe"
if not exist "%LSTCHK%" set "LSTCHK=lstchk.exe"

rem One run at a time on a board: a second one would write into the new
rem listing that the first has just put in the listing's place.
set "lock=lstchk-replace.lock"
mkdir "%lock%" 2>nul
if errorlevel 1 (
  set "lock="
  echo %me%: another run holds the board's lock lstchk-replace.lock; %listing% was left as it is.>&2
  exit /b 5
)
set "out=%lock%\lstchk.out"

for %%F in ("%listing%") do set "before=%%~zF %%~tF"
"%LSTCHK%" -- "%listing%" "%new%" "%trash%" <NUL >"%out%"
set "status=%errorlevel%"
type "%out%"
if not "%status%"=="0" (
  set "why=lstchk ended with status %status%"
  goto refuse
)

rem The counts line of lstchk's summary: exactly one, adding up.
set "lines=0"
for /f "usebackq tokens=1,2,3,5,10 delims=:;(). " %%a in ("%out%") do (
  if "%%a %%b"=="Entries checked" (
    set "checked=%%c"
    set "found=%%d"
    set "dropped=%%e"
    set /a lines+=1
  )
)
if not "%lines%"=="1" (
  set "why=lstchk printed no counts line (Entries checked: ...), or more than one"
  set "status=2"
  goto refuse
)
set /a "sum=found+dropped"
if not "%sum%"=="%checked%" (
  set "why=lstchk's counts line does not add up"
  set "status=2"
  goto refuse
)
set "over="
set "lhs=0"
set "rhs=0"
if "%dropkind%"=="count" if %dropped% gtr %dropvalue% set "over=1"
if "%dropkind%"=="percent" set /a "lhs=dropped*100, rhs=dropvalue*checked"
if %lhs% gtr %rhs% set "over=1"
if defined over goto too_many

rem This run's generation: the day's first, or -2, -3 after it.
call :today
if errorlevel 1 (
  set "why=the date cannot be read"
  set "status=2"
  goto refuse
)
set "suffix=%today%"
set "n=1"
:next_generation
if exist "%listing%.%suffix%" goto taken
if exist "%trash%.%suffix%" goto taken
goto generation_free
:taken
set /a n+=1
set "suffix=%today%-%n%"
goto next_generation
:generation_free

for %%F in ("%listing%") do set "now=%%~zF %%~tF"
if not "%now%"=="%before%" (
  set "why=%listing% changed while it was checked"
  set "status=4"
  goto refuse
)
copy /b /y "%listing%" "%listing%.%suffix%" >nul
if errorlevel 1 (
  set "why=%listing% cannot be copied to %listing%.%suffix%"
  set "status=2"
  goto refuse
)
copy /b /y "%trash%" "%trash%.%suffix%" >nul
if errorlevel 1 (
  del "%listing%.%suffix%" 2>nul
  set "why=%trash% cannot be copied to %trash%.%suffix%"
  set "status=2"
  goto refuse
)
move /y "%new%" "%listing%" >nul
if errorlevel 1 (
  set "why=%new% cannot be moved over %listing%"
  set "status=2"
  goto refuse
)
set "status=0"
copy /b /y "%listing%.%suffix%" "%listing%.old" >nul
if errorlevel 1 set "status=6"
call :prune "%listing%"
if errorlevel 1 set "status=6"
call :prune "%trash%"
if errorlevel 1 set "status=6"
echo %me%: %listing% is the new listing; the old one is %listing%.%suffix%; look over %trash%.%suffix% for the entries dropped.
if "%status%"=="6" echo %me%: an older generation or %listing%.old could not be seen to.>&2
goto end

:too_many
set /a "percent=dropped*100/checked"
set "status=3"
if defined maxdrop echo %me%: %dropped% of %checked% entries ^(%percent% %%^) are not found, more than --max-drop=%maxdrop%; %listing% was left as it is.>&2
if not defined maxdrop echo %me%: %dropped% of %checked% entries ^(%percent% %%^) are not found, more than --max-drop=5%%; %listing% was left as it is.>&2
goto end

:refuse
echo %me%: %why%; %listing% was left as it is.>&2
goto end

:usage
echo %me%: usage: %me% [--max-drop=N^|P%%^|all] [--keep=K] [--] LISTING NEW-LISTING [TRASH-FILE]>&2
exit /b 2

:end
if defined lock (
  del /q "%lock%\*" 2>nul
  rmdir "%lock%" 2>nul
)
exit /b %status%

rem Sets dropkind (all, count, percent or bad) and dropvalue from the
rem limit given: "all", a number, or a number and a percent sign.
:classify_limit
set "dropkind=bad"
set "dropvalue=0"
if /i "%maxdrop%"=="all" (
  set "dropkind=all"
  exit /b 0
)
set "body=%maxdrop:~0,-1%"
set "last=%maxdrop:~-1%"
if "%last%"=="%%" (
  call :digits "%body%"
  if not errorlevel 1 set "dropkind=percent"
  if not errorlevel 1 set "dropvalue=%body%"
  exit /b 0
)
call :digits "%maxdrop%"
if errorlevel 1 exit /b 0
set "dropkind=count"
set "dropvalue=%maxdrop%"
exit /b 0

rem Whether %1 is a whole number of digits alone: nothing is left of it
rem once every digit is taken out.
:digits
set "text=%~1"
if not defined text exit /b 1
set "text=#%text%"
set "text=%text:0=%"
set "text=%text:1=%"
set "text=%text:2=%"
set "text=%text:3=%"
set "text=%text:4=%"
set "text=%text:5=%"
set "text=%text:6=%"
set "text=%text:7=%"
set "text=%text:8=%"
set "text=%text:9=%"
if not "%text%"=="#" exit /b 1
exit /b 0

rem Sets today to the date as YYYY-MM-DD, whatever the locale: by
rem PowerShell where there is one, else by wmic.
:today
set "today="
for /f "usebackq delims=" %%d in (`powershell -NoProfile -Command "Get-Date -Format yyyy-MM-dd" 2^>nul`) do set "today=%%d"
if defined today exit /b 0
for /f "usebackq skip=1 tokens=1 delims=. " %%d in (`wmic os get localdatetime 2^>nul`) do (
  if not defined today set "today=%%d"
)
if not defined today exit /b 1
set "today=%today:~0,4%-%today:~4,2%-%today:~6,2%"
call :digits "%today:-=%"
if errorlevel 1 exit /b 1
exit /b 0

rem Deletes the generations of %1 past the newest %keep%: only names that
rem are %1 and a date YYYY-MM-DD, with or without a -N after it. Newest
rem first by name: a day's -10 and later runs sort before its -9.
:prune
for %%b in ("%~1") do (
  set "stem=%%~nxb"
  set "folder=%%~dpb"
)
set "seen=0"
set "failed="
for /f "delims=" %%g in ('dir /b /a-d /o-n "%~1.????-??-??*" 2^>nul') do call :prune_one "%%~g"
if defined failed exit /b 1
exit /b 0

:prune_one
set "name=%~1"
call set "rest=%%name:*%stem%.=%%"
call :digits "%rest:~0,4%"
if errorlevel 1 exit /b 0
if not "%rest:~4,1%%rest:~7,1%"=="--" exit /b 0
call :digits "%rest:~5,2%"
if errorlevel 1 exit /b 0
call :digits "%rest:~8,2%"
if errorlevel 1 exit /b 0
set "padded=%rest%##"
set "tail=%padded:~10%"
if not "%tail%"=="##" (
  if not "%tail:~0,1%"=="-" exit /b 0
  call :digits "%tail:~1,-2%"
  if errorlevel 1 exit /b 0
)
set /a seen+=1
if %seen% gtr %keep% del "%folder%%name%" 2>nul
if exist "%folder%%name%" if %seen% gtr %keep% set "failed=1"
exit /b 0
