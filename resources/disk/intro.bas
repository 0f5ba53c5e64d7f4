10 poke53280,0:poke53281,0:print"{clr}{wht}"
20 print"{rvs on}{red}     {orng}     {yel}     {lgrn}     {grn}     {cyn}     {lblu}     {pur}    {rvs off}"
30 print
40 print"{yel}       *** the monday machine ***"
50 print
60 print"{wht}  a c64 that lives inside a 3d scene."
70 print"{lgrn}  its kernal, its basic, its disk drive"
80 print"{lgrn}  and this program were all made for it"
90 print"{lgrn}  by hand, from nothing."
100 print
110 print"{rvs on}{pur}    {lblu}     {cyn}     {grn}     {lgrn}     {yel}     {orng}     {red}     {rvs off}"
120 print
130 print"{gry3}  the next part waits in memory at 4096."
140 fori=1to6:forc=0to15:poke53280,c:forw=1to30:next:next:next
150 poke53280,14:poke53281,6
160 print"{wht}  type {yel}sys 4096{wht} to start it."
