@echo off
rem comment
echo %1>C:\Out\first.txt
exit /b 4
