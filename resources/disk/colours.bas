10 print"{clr}":fori=0to15:poke646,i
20 print"{rvs on}                                        ";
30 next:print"{wht}sixteen colours"
